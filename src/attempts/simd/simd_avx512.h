// The instruction-set layer (simd.h) at the AVX-512 level: the AVX2 level's
// primitives, compiled for the wider target of the kernel that includes them.
// A primitive that only 64-byte vectors or mask registers have goes here,
// under this level's target alone, once a kernel of the level uses it. The
// processor and the system are asked before a kernel of this level runs.
#pragma once

#include "simd_avx2.h"

// The target of this level's primitives, which its kernels file's SIMD_TARGET
// is: AVX-512 F, BW and VL, and all that the AVX2 level's primitives need.
#define SIMD_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx2,bmi,bmi2")))
