/*
 * Finds the first instruction-set level whose required features the processor has, remembers its
 * number, and lets a forced table entry take precedence without changing what is remembered.
 */
#include "kernel_level.h"

#include "../../platform/processor_features.h"

static const u32 KERNEL_LEVEL_AVX2_FEATURES = PROCESSOR_FEATURE_AVX2 | PROCESSOR_FEATURE_BMI1 | PROCESSOR_FEATURE_BMI2;

const KernelLevel KERNEL_LEVELS[KERNEL_LEVEL_COUNT] = {
    // Its set runs AVX2 kernels too.
    {"avx512", KERNEL_LEVEL_AVX2_FEATURES | PROCESSOR_FEATURE_AVX512F | PROCESSOR_FEATURE_AVX512BW |
                   PROCESSOR_FEATURE_AVX512VL},
    {"avx2", KERNEL_LEVEL_AVX2_FEATURES},
    {"baseline", 0},
};

bool kernel_level_supported(u32 level) {
    return (processor_features() & KERNEL_LEVELS[level].required_features) == KERNEL_LEVELS[level].required_features;
}

// Asked once: the answer cannot change while the process runs.
static u32 kernel_level_found = KERNEL_LEVEL_COUNT;

u32 kernel_level_chosen() {
    // KERNEL_LEVEL_COUNT is no level's number, so it marks that nothing has been found yet.
    if (kernel_level_found == KERNEL_LEVEL_COUNT) {
        u32 level = 0;
        while (!kernel_level_supported(level)) level += 1;
        kernel_level_found = level;
    }
    return kernel_level_found;
}

u32 kernel_level_resolve(const KernelLevel *forced) {
    // The entry's distance from the table's start is its level, 1 for "avx2", so `forced` must
    // point into KERNEL_LEVELS itself, not at a copy.
    return forced ? (u32)(forced - KERNEL_LEVELS) : kernel_level_chosen();
}
