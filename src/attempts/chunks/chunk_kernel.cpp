/*
 * Lists the chunk scans by kernel level: AVX2, then baseline.
 */
#include "chunk_kernel.h"

ChunkKernelFunction *const CHUNK_KERNELS[KERNEL_LEVEL_COUNT] = {chunk_kernel_avx2, chunk_kernel_baseline};
