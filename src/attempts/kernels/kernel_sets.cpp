/*
 * Finds a level's kernels by using the level number as index, so the array order must match it.
 */
#include "kernel_sets.h"

const KernelSet *const KERNEL_SETS[KERNEL_LEVEL_COUNT] = {&KERNEL_SET_AVX512, &KERNEL_SET_AVX2, &KERNEL_SET_BASELINE};

u32 kernel_set_levels_marked(u32 level) {
    const KernelSet *set = KERNEL_SETS[level];
    return (1u << set->scan_level) | (1u << set->chunk_level) | (1u << set->tally_level) | (1u << set->wide_level);
}
