// The in-order scan at the AVX2 level.
#include "../simd/simd_avx2.h"

#include "scan_kernel_body.h"

SIMD_TARGET u64 scan_kernel_avx2(StationIndex *index, const u8 *view, u64 size, u64 start, u64 end) {
    return scan_kernel_body(index, view, size, start, end);
}
