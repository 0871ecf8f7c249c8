// The instruction-set layer (simd.h) at the AVX-512 level: the AVX2 level's
// primitives, compiled for the wider target of whichever kernel includes
// them, and the 64-byte ones that only this level has, for AVX-512 F, BW and
// VL alone by the target attribute of each function; the processor and the
// system are asked before a kernel of this level runs.
#pragma once

#include "simd_avx2.h"

// The target of this level's primitives alone, which a kernels file's
// SIMD_TARGET must include.
#define SIMD_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx2,bmi,bmi2")))

typedef __m512i SimdBlock;

// 64 bytes from anywhere.
SIMD_AVX512_TARGET static inline SimdBlock simd_block_load(const u8 *bytes) {
    return _mm512_loadu_si512((const void *)bytes);
}

// A bit for each of the 64 bytes equal to byte (bit i for byte i), by one
// compare into a mask register.
SIMD_AVX512_TARGET static inline u64 simd_block_match(SimdBlock v, char byte) {
    return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(byte));
}
