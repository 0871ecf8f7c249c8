// Attempt 03's chunk scan at the AVX2 level.
#include "../simd/simd_avx2.h"

#include "chunk_kernel_body.h"

SIMD_TARGET void chunk_kernel_avx2(ChunkTable *table, const u8 *view, u64 size, u64 begin, u64 end) {
    chunk_kernel_body(table, view, size, begin, end);
}
