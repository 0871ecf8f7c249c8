// The tally scan at the baseline level.
#include "../simd/simd_baseline.h"

#include "tally_kernel_body.h"

u64 tally_kernel_baseline(ChunkTable *table, const TallyWindow *window, u64 start, u64 end) {
    return tally_kernel_body(table, window, start, end);
}
