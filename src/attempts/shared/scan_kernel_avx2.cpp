// The scan with 256-bit AVX2 compares and BMI1 bit scans, compiled for
// those alone by the target attribute of each function; the processor is asked
// before this kernel is chosen.
#include <immintrin.h>

#include "scan_kernel.h"

#define SCAN_TARGET __attribute__((target("avx2,bmi,bmi2")))
#define SCAN_KERNEL_FUNCTION scan_kernel_avx2

typedef __m256i ScanBytes;

SCAN_TARGET static inline ScanBytes scan_bytes_load(const u8 *bytes) {
    return _mm256_loadu_si256((const __m256i *)bytes);
}

SCAN_TARGET static inline u64 scan_bytes_semicolons(ScanBytes v) {
    return (u32)_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(';')));
}

// A 64-bit bit scan of the zero-extended mask: 64 for none, which the scan
// takes as it takes 32, and no extra move to widen the index.
SCAN_TARGET static inline u64 scan_bits_first(u64 bits) { return _tzcnt_u64(bits); }

SCAN_TARGET static inline u64 scan_bytes_line_feed(ScanBytes v) {
    return _tzcnt_u64((u32)_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))));
}

// Keeps the bits below 8 * length + 7: byte `length` is the ";", whose top bit
// is clear anyway, and the index stays below 256 for names up to 31 bytes
// (bzhi reads only its low byte; 64 and more keep the whole word).
SCAN_TARGET static inline u64 scan_word_name(u64 word, u64 length) { return _bzhi_u64(word, (u32)(8 * length + 7)); }

// The bytes up to and including the lowest ";" are the lowest set bits of
// blsmsk.
SCAN_TARGET static inline bool scan_bytes_name_equal(ScanBytes v, const u8 *stored, u64 semicolons, u64) {
    u64 equal = (u32)_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_load_si256((const __m256i *)stored)));
    return (_blsmsk_u64(semicolons) & ~equal) == 0;
}

// Both pairs of station_index_fold in one register and one store: the count,
// the sum and the minimum as there, and the negated maximum by the same
// strict minimum of -value.
SCAN_TARGET static inline void scan_fold(StationIndexSlot *slot, f64 value) {
    __m256d operand = _mm256_xor_pd(_mm256_blend_pd(_mm256_set1_pd(value), _mm256_set_pd(0.0, 0.0, 0.0, 1.0), 1),
                                    _mm256_set_pd(-0.0, 0.0, 0.0, 0.0));
    __m256d figures = _mm256_load_pd(&slot->count);
    __m256d folded = _mm256_blend_pd(_mm256_add_pd(operand, figures), _mm256_min_pd(operand, figures), 12);
    _mm256_store_pd(&slot->count, folded);
}

#include "scan_kernel_body.h"

SCAN_TARGET u64 scan_kernel_avx2(StationIndex *index, const u8 *view, u64 size, u64 start, u64 end) {
    return scan_kernel_body(index, view, size, start, end);
}
