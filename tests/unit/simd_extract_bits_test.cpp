// The instruction-set layer's bit extraction at the baseline level, a loop
// that code outside the kernels makes tables by, against the processor's own
// pext where it has one: the tally kernels at the AVX2 level look up what the
// loop placed.
#include <gtest/gtest.h>
#include <immintrin.h>

#include "attempts/simd/simd_baseline.h"
#include "attempts/keys/tally_temperatures.h"
#include "platform/processor_features.h"

__attribute__((target("bmi2"))) static u64 simd_test_pext(u64 value, u64 mask) { return _pext_u64(value, mask); }

TEST(SimdExtractBits, TheBaselineLoopIsPext) {
    struct Case {
        u64 value, mask, bits;
    };
    const Case cases[] = {
        {~0ull, TALLY_TEMPERATURE_INDEX_BITS, (1ull << 15) - 1},
        {0, TALLY_TEMPERATURE_INDEX_BITS, 0},
        {0x0A39'2E35'3B00'0000ull, 0x00FF'0000'0000'0000ull, 0x39},
        {0b1011'0110, 0b1111'0000, 0b1011},
        {0b1011'0110, 0b0101'0101, 0b0110},
        {1ull << 63, 1ull << 63, 1},
        {~0ull, ~0ull, ~0ull},
        {0x1234'5678'9ABC'DEF0ull, 0, 0},
    };
    bool pext = (processor_features() & PROCESSOR_FEATURE_BMI2) != 0;
    for (const Case &test_case : cases) {
        EXPECT_EQ(simd_extract_bits(test_case.value, test_case.mask), test_case.bits);
        if (pext) EXPECT_EQ(simd_test_pext(test_case.value, test_case.mask), test_case.bits);
    }
    if (!pext) GTEST_SKIP() << "no BMI2 to compare the loop with";
    u64 state = 0x2545F4914F6CDD1Dull;
    for (u32 i = 0; i < 100000; i += 1) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        u64 value = state;
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        u64 mask = state & (state >> (i % 64));
        ASSERT_EQ(simd_extract_bits(value, mask), simd_test_pext(value, mask)) << value << " " << mask;
    }
}
