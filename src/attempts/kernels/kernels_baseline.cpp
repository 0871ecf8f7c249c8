// Every kernel family at the baseline level: the level's target (none beyond
// baseline x86-64) and number, its primitives, then each family's body.
#include "../simd/simd_baseline.h"

#define SIMD_TARGET

enum : u32 { SIMD_LEVEL = KERNEL_LEVEL_BASELINE };

#include "../chunks/chunk_kernel_body.h"
#include "../scan/scan_kernel_body.h"
#include "../tally/tally_kernel_body.h"
#include "kernel_sets.h"

u64 scan_kernel_baseline(StationIndex *index, const u8 *view, u64 size, u64 start, u64 end) {
    return scan_kernel_body(index, view, size, start, end);
}

void chunk_kernel_baseline(ChunkTable *table, const u8 *view, u64 size, u64 begin, u64 end) {
    chunk_kernel_body(table, view, size, begin, end);
}

u64 tally_kernel_baseline(ChunkTable *table, const TallyWindow *window, u64 start, u64 end) {
    return tally_kernel_body(table, window, start, end);
}

// No wider tally scan than the tally kernel at this level.
const KernelSet KERNEL_SET_BASELINE = {scan_kernel_baseline,     chunk_kernel_baseline,   tally_kernel_baseline,   tally_kernel_baseline,
                                   KERNEL_LEVEL_BASELINE, KERNEL_LEVEL_BASELINE, KERNEL_LEVEL_BASELINE, KERNEL_LEVEL_BASELINE};
