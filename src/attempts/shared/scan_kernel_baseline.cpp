// The scan on baseline x86-64: 128-bit SSE2 compares in pairs. It runs on every
// x86-64 processor.
#include <emmintrin.h>

#include "scan_kernel.h"

#define SCAN_TARGET
#define SCAN_KERNEL_FUNCTION scan_kernel_baseline

struct ScanBytes {
    __m128i low;
    __m128i high;
};

static inline ScanBytes scan_bytes_load(const u8 *bytes) {
    return {_mm_loadu_si128((const __m128i *)bytes), _mm_loadu_si128((const __m128i *)(bytes + 16))};
}

static inline u64 scan_bytes_semicolons(ScanBytes v) {
    __m128i semicolon = _mm_set1_epi8(';');
    // The high half's 16 bits move up to bits 16 to 31, so bit i stands for byte i of all 32.
    return (u32)_mm_movemask_epi8(_mm_cmpeq_epi8(v.low, semicolon)) |
           ((u32)_mm_movemask_epi8(_mm_cmpeq_epi8(v.high, semicolon)) << 16);
}

// The extra bit 32 makes an empty mask give 32; the builtin's result for 0 is undefined.
static inline u64 scan_bits_first(u64 bits) { return (u64)__builtin_ctzll(bits | (1ull << 32)); }

static inline u64 scan_bytes_line_feed(ScanBytes v) {
    __m128i line_feed = _mm_set1_epi8('\n');
    u64 bits = (u32)_mm_movemask_epi8(_mm_cmpeq_epi8(v.low, line_feed)) |
               ((u32)_mm_movemask_epi8(_mm_cmpeq_epi8(v.high, line_feed)) << 16);
    return (u64)__builtin_ctzll(bits | (1ull << 32));
}

static inline u64 scan_word_name(u64 word, u64 length) {
    u64 mask;
    // Length 3 loads from offset 28, four 0xFF bytes and four zeros, so bytes 0 to 3 stay, the ";"
    // included. From length 7 on the whole word stays. Length must not pass 31, or the load would
    // start before the table.
    __builtin_memcpy(&mask, scan_keep_mask + 31 - length, sizeof(mask));
    return word & mask;
}

// Without BMI the key is cut in the vector registers, by the same mask.
static inline bool scan_bytes_name_equal(ScanBytes v, const u8 *stored, u64, u64 length) {
    const u8 *mask = scan_keep_mask + 31 - length;
    __m128i low = _mm_and_si128(v.low, _mm_loadu_si128((const __m128i *)mask));
    __m128i high = _mm_and_si128(v.high, _mm_loadu_si128((const __m128i *)(mask + 16)));
    // The aligned loads need `stored` on a 16-byte boundary, which the slot's 64-byte alignment
    // gives its key.
    low = _mm_cmpeq_epi8(low, _mm_load_si128((const __m128i *)stored));
    high = _mm_cmpeq_epi8(high, _mm_load_si128((const __m128i *)(stored + 16)));
    // A lane survives the AND only if it matched in both halves, so one 16-bit mask answers for
    // all 32 bytes.
    return _mm_movemask_epi8(_mm_and_si128(low, high)) == 0xFFFF;
}

static inline void scan_fold(StationIndexSlot *slot, f64 value) { station_index_fold(slot, value); }

#include "scan_kernel_body.h"

u64 scan_kernel_baseline(StationIndex *index, const u8 *view, u64 size, u64 start, u64 end) {
    return scan_kernel_body(index, view, size, start, end);
}
