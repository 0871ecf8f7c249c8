// Attempt 03's chunk scan at the baseline level.
#include "../simd/simd_baseline.h"

#include "chunk_kernel_body.h"

void chunk_kernel_baseline(ChunkTable *table, const u8 *view, u64 size, u64 begin, u64 end) {
    chunk_kernel_body(table, view, size, begin, end);
}
