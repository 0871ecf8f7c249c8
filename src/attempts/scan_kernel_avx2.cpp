// The scan with 256-bit AVX2 compares, BMI1 bit scans and POPCNT, compiled for
// those alone by the target attribute of each function; the processor is asked
// before this kernel is chosen.
#include <immintrin.h>

#include "scan_kernel.h"

#define SCAN_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))
// The body hands this to scan_kernel_mark_run, so it must be defined before the body is included.
#define SCAN_KERNEL_FUNCTION scan_kernel_avx2

typedef __m256i ScanBytes;

SCAN_TARGET static inline ScanBytes scan_bytes_load(const u8 *bytes) {
    return _mm256_loadu_si256((const __m256i *)bytes);
}

SCAN_TARGET static inline u64 scan_bytes_semicolon(ScanBytes v) {
    // TZCNT gives 32 for a zero mask, which is the body's value for none; a ";" at byte 5 sets bit
    // 5 and gives 5.
    return _tzcnt_u32((u32)_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(';'))));
}

SCAN_TARGET static inline ScanBytes scan_bytes_keep(ScanBytes v, const u8 *mask) {
    // The mask starts at scan_keep_mask + 31 - name_length, so its address follows the name's
    // length and needs the unaligned load.
    return _mm256_and_si256(v, _mm256_loadu_si256((const __m256i *)mask));
}

SCAN_TARGET static inline bool scan_bytes_equal(ScanBytes v, const u8 *stored) {
    // All 32 bytes equal set all 32 mask bits, which is -1 as an int. The aligned load faults
    // unless `stored` lies on a 32-byte boundary.
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_load_si256((const __m256i *)stored))) == -1;
}

SCAN_TARGET static inline void scan_bytes_store(ScanBytes v, u8 *to) { _mm256_storeu_si256((__m256i *)to, v); }

SCAN_TARGET static inline u64 scan_block_line_feeds(const u8 *block) {
    __m256i line_feed = _mm256_set1_epi8('\n');
    u32 low = (u32)_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i *)block), line_feed));
    u32 high =
        (u32)_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i *)(block + 32)), line_feed));
    // Bit i stands for byte i of the 64: a line feed at byte 40 is bit 8 of `high`. `low` is
    // unsigned, so its top bit does not spread into the upper half.
    return ((u64)high << 32) | low;
}

SCAN_TARGET static inline u64 scan_trailing_zeros(u64 bits) { return _tzcnt_u64(bits); }

SCAN_TARGET static inline u64 scan_bit_count(u64 bits) { return (u64)_mm_popcnt_u64(bits); }

#include "scan_kernel_body.h"

SCAN_TARGET u64 scan_kernel_avx2(StationIndex *index, const u8 *view, u64 size, u64 start, u64 end) {
    return scan_kernel_body(index, view, size, start, end);
}
