#include "kernel_sets.h"

const KernelSet *const KERNEL_SETS[KERNEL_LEVEL_COUNT] = {&KERNEL_SET_AVX2, &KERNEL_SET_BASELINE};
