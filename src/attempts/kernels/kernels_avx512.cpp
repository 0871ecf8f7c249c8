// The kernel families at the AVX-512 level: the level's target and number,
// its primitives, then the body of each family that it widens. The families
// it does not widen (the in-order scan, the chunk scan and the tally scan)
// are the AVX2 level's kernels themselves, so their machine code is that
// level's.
#include "../simd/simd_avx512.h"

#define SIMD_TARGET SIMD_AVX512_TARGET

enum : u32 { SIMD_LEVEL = KERNEL_LEVEL_AVX512 };

#include "../tally/tally_kernel_body.h"
#include "kernel_sets.h"

SIMD_TARGET u64 wide_kernel_avx512(ChunkTable *table, const TallyWindow *window, u64 start, u64 end) {
    return tally_kernel_body(table, window, start, end);
}

const KernelSet KERNEL_SET_AVX512 = {scan_kernel_avx2,  chunk_kernel_avx2,  tally_kernel_avx2,  wide_kernel_avx512,
                                     KERNEL_LEVEL_AVX2, KERNEL_LEVEL_AVX2, KERNEL_LEVEL_AVX2, KERNEL_LEVEL_AVX512};
