/*
 * Gathers one tally kernel per kernel level.
 */
#include "tally_kernel.h"

// Entries must stay in the kernel levels' order.
TallyKernelFunction *const TALLY_KERNELS[KERNEL_LEVEL_COUNT] = {tally_kernel_avx2, tally_kernel_baseline};
