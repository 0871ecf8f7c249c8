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
