// Jumping ahead along the generator's sequence against stepping along it.
#include <gtest/gtest.h>

#include "generate/generator.h"

static const Xorshift64Jump *test_jump() {
    static Xorshift64Jump jump;
    static bool prepared = false;
    if (!prepared) xorshift64_jump_prepare(&jump);
    prepared = true;
    return &jump;
}

static u64 test_steps(u64 state, u64 steps) {
    for (u64 i = 0; i < steps; i += 1) state = xorshift64_step(state);
    return state;
}

TEST(GeneratorJump, SameAsSteppingForShortAndLongDistances) {
    const u64 states[] = {1, 0x0123456789ABCDEFull, 0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull};
    const u64 distances[] = {0, 1, 2, 3, 63, 64, 65, 1000, 131071, 2000000, 123456789};
    for (u64 state : states) {
        for (u64 distance : distances) {
            SCOPED_TRACE(testing::Message() << "state " << state << ", distance " << distance);
            EXPECT_EQ(xorshift64_jump(test_jump(), state, distance), test_steps(state, distance));
        }
    }
}

TEST(GeneratorJump, SameAsSteppingPastTwoToThe32) {
    // Several seconds of stepping: the distance needs bits above the low 32.
    const u64 distance = (1ull << 32) + 3;
    EXPECT_EQ(xorshift64_jump(test_jump(), 0x5DEECE66Dull, distance), test_steps(0x5DEECE66Dull, distance));
}

TEST(GeneratorJump, ZeroStaysZero) {
    EXPECT_EQ(xorshift64_jump(test_jump(), 0, 0), 0u);
    EXPECT_EQ(xorshift64_jump(test_jump(), 0, 0xFFFFFFFFFFFFFFFFull), 0u);
}

TEST(GeneratorJump, FullPeriodComesBackToTheStart) {
    // The shift triple 13, 7, 17 runs through every non-zero state once before
    // it repeats: 2^64 - 1 steps lead back, and one step fewer leads to the
    // state whose next step is the start.
    const u64 states[] = {1, 0x0123456789ABCDEFull, 0xFFFFFFFFFFFFFFFFull};
    for (u64 state : states) {
        SCOPED_TRACE(state);
        EXPECT_EQ(xorshift64_jump(test_jump(), state, 0xFFFFFFFFFFFFFFFFull), state);
        EXPECT_EQ(xorshift64_step(xorshift64_jump(test_jump(), state, 0xFFFFFFFFFFFFFFFEull)), state);
        // Half the period is not a period.
        EXPECT_NE(xorshift64_jump(test_jump(), state, 0x7FFFFFFFFFFFFFFFull), state);
    }
}

TEST(GeneratorJump, JumpsAddUp) {
    const u64 a = 0x0000000312345678ull;
    const u64 b = 0x00ABCDEF00000001ull;
    u64 state = 0x9E3779B97F4A7C15ull;
    EXPECT_EQ(xorshift64_jump(test_jump(), xorshift64_jump(test_jump(), state, a), b),
              xorshift64_jump(test_jump(), state, a + b));
}
