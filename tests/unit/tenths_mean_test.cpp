// The mean of an exact sum of tenths: the double nearest to the quotient,
// whether the operands fit a double or not.
#include <gtest/gtest.h>

#include "attempts/chunks/tenths_mean.h"

struct TenthsMeanCase {
    s128 sum_tenths;
    u64 count;
    f64 expected;  // the double nearest sum / (10 count), worked out with exact fractions
};

TEST(TenthsMean, NearestDoubleToTheExactQuotient) {
    const TenthsMeanCase cases[] = {
        // Small: one division of exact doubles.
        {0, 5, 0.0},
        {3, 1, 0x1.3333333333333p-2},
        {-5, 2, -0x1.0p-2},
        {1, 3, 0x1.1111111111111p-5},
        // Past 2^53, in either operand: the fixed-point quotient.
        {((s128)1 << 70) + 7, 1, 0x1.999999999999ap+66},
        {-((s128)1 << 100) - 3, 7, -0x1.d41d41d41d41dp+93},
        {(s128)123456789012345678ll * 1000000000 + 901234567, 1000000007, 0x1.5ee2a2c225130p+53},
        {1, 1ull << 63, 0x1.999999999999ap-67},
        {((s128)1 << 53) + 1, 1, 0x1.999999999999ap+49},
    };
    for (const TenthsMeanCase &test_case : cases) {
        SCOPED_TRACE((double)test_case.sum_tenths);
        EXPECT_EQ(tenths_mean(test_case.sum_tenths, test_case.count), test_case.expected);
    }
}
