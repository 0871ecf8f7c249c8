// The instruction sets that kernels are compiled for, in priority order: each
// kernel family has one kernel per level, in the kernel sets of this order
// (kernels/kernel_sets.h), and runs the one of the level chosen once per
// process from what the processor and the system report (CPUID), never from
// the machine that built the program. Tests force each level in turn
// (kernel_level_resolve).
#pragma once

#include "../../platform/base_types.h"

enum : u32 {
    // AVX-512 F, BW and VL with the AVX2 level's features.
    KERNEL_LEVEL_AVX512,
    KERNEL_LEVEL_AVX2,
    // Needs nothing beyond baseline x86-64, so it runs everywhere.
    KERNEL_LEVEL_BASELINE,
    KERNEL_LEVEL_COUNT,
};

struct KernelLevel {
    const char *name;
    u32 required_features;  // PROCESSOR_FEATURE_ bits
};

extern const KernelLevel KERNEL_LEVELS[KERNEL_LEVEL_COUNT];

bool kernel_level_supported(u32 level);

// The first level of the table that this processor supports, found on the
// first call.
u32 kernel_level_chosen();

// The level to run kernels at: the forced one (an entry of KERNEL_LEVELS that
// the processor supports), or the chosen one when none is forced.
u32 kernel_level_resolve(const KernelLevel *forced);
