// The calibration's integer arithmetic, and the stamps on the real counter.
#include <gtest/gtest.h>

#include <time.h>

#include "platform/platform.h"
#include "timing/clock.h"

struct CalibrationCase {
    u64 frequency;
    u64 milliseconds;
    u64 target;
};

TEST(Clock, CalibrationTarget) {
    const CalibrationCase cases[] = {
        {10000000, 100, 1000000},
        {3579545, 100, 357954},
        {1000000000, 100, 100000000},
        {10000000, 0, 0},
        // The product wraps modulo 2^64 before the division.
        {1ull << 63, 4, 0},
    };
    for (const CalibrationCase &test_case : cases) {
        EXPECT_EQ(clock_calibration_target(test_case.frequency, test_case.milliseconds), test_case.target);
    }
}

struct RateCase {
    u64 ticks;
    u64 counter_frequency;
    u64 elapsed;
    u64 rate;
};

TEST(Clock, CalibrationRate) {
    const RateCase cases[] = {
        {300123456, 10000000, 1000002, 3001228557u},
        {300123456, 10000000, 1000000, 3001234560u},
        {300123456, 10000000, 0, 0},
        // Products past 2^64: a loop that spanned 8 s of a 3 GHz counter
        // against a 1 GHz performance counter (wrapped, this gave 694156980),
        // and 30 s against 10 MHz.
        {24000000000u, 1000000000, 8000000123u, 2999999953u},
        {30123456789u, 10000000, 100000041, 3012344443u},
        {~0ull, ~0ull, ~0ull, ~0ull},
        {~0ull, 1000000000, ~0ull / 3, 3000000000u},
        // A rate past 64 bits is held at the largest value.
        {1ull << 63, 4, 1, ~0ull},
    };
    for (const RateCase &test_case : cases) {
        SCOPED_TRACE(test_case.ticks);
        EXPECT_EQ(clock_calibration_rate(test_case.ticks, test_case.counter_frequency, test_case.elapsed),
                  test_case.rate);
    }
}

TEST(Clock, ZeroMillisecondsCalibratesToZero) { EXPECT_EQ(calibrate_tsc(0), 0u); }

TEST(Clock, RealCalibrationAndStamps) {
    u64 rate = calibrate_tsc(5);
    EXPECT_GT(rate, 0u);
    clock_warm_up();
    u64 start = clock_start_stamp();
    u64 end = clock_end_stamp();
    EXPECT_LT(end - start, rate);  // well under a second between two reads
}

TEST(Clock, SecondsConvertUnsigned) {
    EXPECT_DOUBLE_EQ(clock_seconds(123456789, 3000000000ull), 123456789.0 / 3000000000.0);
    // 2^63 and above are large positive tick counts, not negative ones.
    EXPECT_GT(clock_seconds(1ull << 63, 1), 9.2e18);
}

// The wall clock is the system's time of day in UTC, as the C library has it.
TEST(Clock, WallClockIsTheTimeOfDay) {
    time_t before = time(nullptr);
    u64 seconds = 0;
    u32 nanoseconds = 1000000000;
    platform_wall_clock(&seconds, &nanoseconds);
    time_t after = time(nullptr);
    EXPECT_GE((s64)seconds, (s64)before - 1);
    EXPECT_LE((s64)seconds, (s64)after + 1);
    EXPECT_LT(nanoseconds, 1000000000u);
}
