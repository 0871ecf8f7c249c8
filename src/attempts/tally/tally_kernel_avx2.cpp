// The tally scan at the AVX2 level.
#include "../simd/simd_avx2.h"

#include "tally_kernel_body.h"

SIMD_TARGET u64 tally_kernel_avx2(ChunkTable *table, const TallyWindow *window, u64 start, u64 end) {
    return tally_kernel_body(table, window, start, end);
}
