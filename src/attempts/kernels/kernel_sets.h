// Every kernel family's kernel for one kernel level (kernel_level.h), and the
// table of those sets by level. Each level's one file (kernels_<level>.cpp)
// compiles every family's body against that level's primitives and defines
// its set.
#pragma once

#include "../chunks/chunk_kernel.h"
#include "../scan/scan_kernel.h"
#include "../tally/tally_kernel.h"

struct KernelSet {
    ScanKernelFunction *scan;    // the in-order scan
    ChunkKernelFunction *chunk;  // Attempt 03's chunk scan
    TallyKernelFunction *tally;  // the tally scan of Attempts 04 and 05
};

extern const KernelSet KERNEL_SET_AVX2;
extern const KernelSet KERNEL_SET_BASELINE;

// By kernel level.
extern const KernelSet *const KERNEL_SETS[KERNEL_LEVEL_COUNT];
