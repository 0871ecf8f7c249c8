// The in-order scan at the baseline level.
#include "../simd/simd_baseline.h"

#include "scan_kernel_body.h"

u64 scan_kernel_baseline(StationIndex *index, const u8 *view, u64 size, u64 start, u64 end) {
    return scan_kernel_body(index, view, size, start, end);
}
