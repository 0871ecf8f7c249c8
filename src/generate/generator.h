// The xorshift64 generator (Marsaglia, shifts 13, 7, 17) behind every line of
// the measurements file.
#pragma once

#include "../platform/base_types.h"

extern u64 generator_state;

// Seeds the state from one plain time-stamp-counter read, so every run differs.
void seed_generator();

static inline u64 xorshift64_step(u64 x) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}

// Jumps along the generator's one sequence without stepping. A step is linear
// over GF(2), x -> M x for a 64x64 bit matrix M, so n steps are M^n, applied
// as the product of the powers M^(2^i) for the bits i set in n.
struct Xorshift64Jump {
    // powers[i][j]: column j of M^(2^i), the image of the state with bit j alone.
    u64 powers[64][64];
};

void xorshift64_jump_prepare(Xorshift64Jump *jump);

// The state that steps steps of xorshift64_step lead to from state.
u64 xorshift64_jump(const Xorshift64Jump *jump, u64 state, u64 steps);
