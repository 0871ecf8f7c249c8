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
    // The tally scan's contract, for Attempts 06 and 07: taking several
    // lines per vector where the level's vectors allow it; the lean tally
    // scan (tally/lean_tally_body.h) at the AVX2 level, in the tally
    // kernel's order of folds; the tally kernel itself at the baseline.
    TallyKernelFunction *wide;
    // The level each member above was compiled for, the one it marks as it
    // runs: a level's set keeps an earlier level's kernel of a family that it
    // does not widen, so that kernel's machine code stays the same.
    u32 scan_level;
    u32 chunk_level;
    u32 tally_level;
    u32 wide_level;
};

// The AVX2 level's kernels, which the AVX-512 level's set shares.
u64 scan_kernel_avx2(StationIndex *index, const u8 *view, u64 size, u64 start, u64 end);
void chunk_kernel_avx2(ChunkTable *table, const u8 *view, u64 size, u64 begin, u64 end);
u64 tally_kernel_avx2(ChunkTable *table, const TallyWindow *window, u64 start, u64 end);

extern const KernelSet KERNEL_SET_AVX512;
extern const KernelSet KERNEL_SET_AVX2;
extern const KernelSet KERNEL_SET_BASELINE;

// By kernel level.
extern const KernelSet *const KERNEL_SETS[KERNEL_LEVEL_COUNT];

// The 1 << level bits that the kernels of a level's set mark, one for each
// level its members were compiled for: what a run forced to that level may
// report in kernel_levels_ran.
u32 kernel_set_levels_marked(u32 level);
