// The instruction-set layer (simd.h) on baseline x86-64: 128-bit SSE2
// compares in pairs. It runs on every x86-64 processor, and is what code
// outside the kernels is compiled for.
#pragma once

#include <emmintrin.h>

#include "simd.h"

struct SimdBytes {
    __m128i low;
    __m128i high;
};

typedef __m128i SimdByte;

static inline SimdBytes simd_load(const u8 *bytes) {
    return {_mm_loadu_si128((const __m128i *)bytes), _mm_loadu_si128((const __m128i *)(bytes + 16))};
}

static inline SimdByte simd_byte(char byte) { return _mm_set1_epi8(byte); }

// Otherwise the compiler makes the constant anew after every call that the
// kernel may make.
static inline SimdByte simd_byte_held(char byte) {
    SimdByte splat = _mm_set1_epi8(byte);
    __asm__("" : "+x"(splat));
    return splat;
}

static inline u64 simd_match(SimdBytes v, SimdByte byte) {
    return (u32)_mm_movemask_epi8(_mm_cmpeq_epi8(v.low, byte)) |
           ((u32)_mm_movemask_epi8(_mm_cmpeq_epi8(v.high, byte)) << 16);
}

// 32 for none.
static inline u64 simd_first(u64 bits) { return (u64)__builtin_ctzll(bits | (1ull << 32)); }

static inline u64 simd_find(SimdBytes v, SimdByte byte) { return simd_first(simd_match(v, byte)); }

static inline SimdBytes simd_keep(SimdBytes v, const u8 *mask) {
    return {_mm_and_si128(v.low, _mm_loadu_si128((const __m128i *)mask)),
            _mm_and_si128(v.high, _mm_loadu_si128((const __m128i *)(mask + 16)))};
}

static inline bool simd_equal(SimdBytes v, const u8 *stored) {
    __m128i low = _mm_cmpeq_epi8(v.low, _mm_load_si128((const __m128i *)stored));
    __m128i high = _mm_cmpeq_epi8(v.high, _mm_load_si128((const __m128i *)(stored + 16)));
    return _mm_movemask_epi8(_mm_and_si128(low, high)) == 0xFFFF;
}

// Without BMI the bytes after the stop are cut in the vector registers, by
// the mask.
static inline bool simd_equal_through(SimdBytes v, const u8 *stored, u64, u64 index) {
    return simd_equal(simd_keep(v, simd_mask_through(index)), stored);
}

static inline u64 simd_word_through(u64 word, u64 index) { return word & simd_word_load(simd_mask_through(index)); }

static inline u64 simd_key_word(const u8 *, u64, SimdBytes key) { return (u64)_mm_cvtsi128_si64(key.low); }

static constexpr bool SIMD_EXTRACT_BITS_FAST = false;

// Bit by bit, lowest first: one step per set bit of the mask.
static inline u64 simd_extract_bits(u64 value, u64 mask) {
    u64 bits = 0;
    for (u64 out = 1; mask != 0; mask &= mask - 1, out <<= 1) {
        if (value & mask & (0 - mask)) bits |= out;
    }
    return bits;
}

// The same additions in the same order as Attempt 01, and the same strict
// comparisons: of two equal readings, 0.0 and -0.0 included, the first stays
// (minpd keeps its second operand unless the first is less).
static inline void simd_fold_pairs(f64 *figures, f64 value) {
    __m128d counted = _mm_add_pd(_mm_set_pd(value, 1.0), _mm_load_pd(figures));
    __m128d bounded = _mm_min_pd(_mm_set_pd(-value, value), _mm_load_pd(figures + 2));
    _mm_store_pd(figures, counted);
    _mm_store_pd(figures + 2, bounded);
}
