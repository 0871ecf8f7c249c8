// The instruction-set layer (simd.h) for 256-bit AVX2 compares and the BMI1
// and BMI2 bit operations, compiled for those alone by the target attribute of
// each function; the processor is asked before a kernel of this level runs.
#pragma once

#include <immintrin.h>

#include "simd.h"

// The target of this level's primitives alone: a kernels file sets its own
// SIMD_TARGET, which must include this one, so that a later level may include
// these primitives too.
#define SIMD_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2")))

typedef __m256i SimdBytes;
typedef __m256i SimdByte;

SIMD_AVX2_TARGET static inline SimdBytes simd_load(const u8 *bytes) { return _mm256_loadu_si256((const __m256i *)bytes); }

SIMD_AVX2_TARGET static inline SimdByte simd_byte(char byte) { return _mm256_set1_epi8(byte); }

// Otherwise the compiler makes the constant anew after every call that the
// kernel may make.
SIMD_AVX2_TARGET static inline SimdByte simd_byte_held(char byte) {
    SimdByte splat = _mm256_set1_epi8(byte);
    __asm__("" : "+x"(splat));
    return splat;
}

SIMD_AVX2_TARGET static inline u64 simd_match(SimdBytes v, SimdByte byte) {
    return (u32)_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, byte));
}

// A 64-bit count of the zero-extended bits: 64 for none, and no move to widen
// the mask first, which would lengthen the chain from one line to the next.
SIMD_AVX2_TARGET static inline u64 simd_first(u64 bits) { return _tzcnt_u64(bits); }

SIMD_AVX2_TARGET static inline u64 simd_find(SimdBytes v, SimdByte byte) { return simd_first(simd_match(v, byte)); }

SIMD_AVX2_TARGET static inline SimdBytes simd_keep(SimdBytes v, const u8 *mask) {
    return _mm256_and_si256(v, _mm256_loadu_si256((const __m256i *)mask));
}

SIMD_AVX2_TARGET static inline bool simd_equal(SimdBytes v, const u8 *stored) {
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_load_si256((const __m256i *)stored))) == -1;
}

// The bytes up to and including the lowest stop are the lowest set bits of
// blsmsk: no mask to load.
SIMD_AVX2_TARGET static inline bool simd_equal_through(SimdBytes v, const u8 *stored, u64 stops, u64) {
    u64 equal = (u32)_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_load_si256((const __m256i *)stored)));
    return (_blsmsk_u64(stops) & ~equal) == 0;
}

// Keeps the bits below 8 * index + 7, so that the bit index stays below 256 up
// to index 31 (bzhi reads only its low byte; 64 and more keep the whole word).
SIMD_AVX2_TARGET static inline u64 simd_word_through(u64 word, u64 index) { return _bzhi_u64(word, (u32)(8 * index + 7)); }

// From the line's bytes in memory: a few cycles sooner than out of the key's
// register.
SIMD_AVX2_TARGET static inline u64 simd_key_word(const u8 *line, u64 index, SimdBytes) {
    return _bzhi_u64(simd_word_load(line), (u32)(index * 8 + 8));
}

static constexpr bool SIMD_EXTRACT_BITS_FAST = true;

SIMD_AVX2_TARGET static inline u64 simd_extract_bits(u64 value, u64 mask) { return _pext_u64(value, mask); }

// Both pairs in one register and one store, by the baseline's very
// arithmetic: the count, the sum and the minimum as there, and the negated
// maximum by the same strict minimum of -value.
SIMD_AVX2_TARGET static inline void simd_fold_pairs(f64 *figures, f64 value) {
    __m256d operand = _mm256_xor_pd(_mm256_blend_pd(_mm256_set1_pd(value), _mm256_set_pd(0.0, 0.0, 0.0, 1.0), 1),
                                    _mm256_set_pd(-0.0, 0.0, 0.0, 0.0));
    __m256d held = _mm256_load_pd(figures);
    __m256d folded = _mm256_blend_pd(_mm256_add_pd(operand, held), _mm256_min_pd(operand, held), 12);
    _mm256_store_pd(figures, folded);
}
