// Every kernel family at the AVX2 level: the level's target and number, its
// primitives, then each family's body.
#include "../simd/simd_avx2.h"

#define SIMD_TARGET SIMD_AVX2_TARGET

enum : u32 { SIMD_LEVEL = KERNEL_LEVEL_AVX2 };

#include "../chunks/chunk_kernel_body.h"
#include "../scan/scan_kernel_body.h"
#include "../tally/tally_kernel_body.h"
#include "../tally/lean_tally_body.h"
#include "kernel_sets.h"

// External linkage matters here: the AVX-512 set points at this same function instead of compiling
// its own.
SIMD_TARGET u64 scan_kernel_avx2(StationIndex *index, const u8 *view, u64 size, u64 start, u64 end) {
    return scan_kernel_body(index, view, size, start, end);
}

SIMD_TARGET void chunk_kernel_avx2(ChunkTable *table, const u8 *view, u64 size, u64 begin, u64 end) {
    chunk_kernel_body(table, view, size, begin, end);
}

SIMD_TARGET u64 tally_kernel_avx2(ChunkTable *table, const TallyWindow *window, u64 start, u64 end) {
    return tally_kernel_body(table, window, start, end);
}

// Has the tally kernel's signature, so it can fill the wide slot; kernel_sets.h does not declare
// it, and callers reach it through the set.
SIMD_TARGET u64 lean_kernel_avx2(ChunkTable *table, const TallyWindow *window, u64 start, u64 end) {
    return lean_tally_body(table, window, start, end);
}

// Initialised by position: scan, chunk, tally, wide, then their levels in that order. The last two
// functions share a type, so swapping them would still compile.
const KernelSet KERNEL_SET_AVX2 = {scan_kernel_avx2,     chunk_kernel_avx2,   tally_kernel_avx2,   lean_kernel_avx2,
                                   KERNEL_LEVEL_AVX2, KERNEL_LEVEL_AVX2, KERNEL_LEVEL_AVX2, KERNEL_LEVEL_AVX2};
