/*
 * Seeds the xorshift64 state and advances a state by any number of steps through precomputed
 * matrix powers. xorshift64_jump_prepare must fill the powers before the first jump, which only
 * reads them.
 */
#include "generator.h"

#include "../platform/processor.h"

u64 generator_state;

void seed_generator() { generator_state = processor_timestamp(); }

// 0 - bit is all ones or zero, so x = 5 XORs columns 0 and 2.
static u64 xorshift64_matrix_apply(const u64 *columns, u64 x) {
    u64 result = 0;
    for (u32 j = 0; j < 64; j += 1) result ^= columns[j] & (0 - ((x >> j) & 1));
    return result;
}

void xorshift64_jump_prepare(Xorshift64Jump *jump) {
    for (u32 j = 0; j < 64; j += 1) jump->powers[0][j] = xorshift64_step(1ull << j);
    // M^(2^i) = M^(2^(i-1)) M^(2^(i-1)), a column at a time.
    for (u32 i = 1; i < 64; i += 1) {
        for (u32 j = 0; j < 64; j += 1) {
            jump->powers[i][j] = xorshift64_matrix_apply(jump->powers[i - 1], jump->powers[i - 1][j]);
        }
    }
}

u64 xorshift64_jump(const Xorshift64Jump *jump, u64 state, u64 steps) {
    // Six steps apply M^2, then M^4.
    for (u32 i = 0; i < 64; i += 1) {
        if ((steps >> i) & 1) state = xorshift64_matrix_apply(jump->powers[i], state);
    }
    return state;
}
