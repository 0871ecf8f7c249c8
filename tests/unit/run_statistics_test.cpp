// Average and order statistics of 32 measured runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bench/run_statistics.h"
#include "platform/platform.h"

// Feeds made-up start and end stamps to the statistics of measured runs and checks each result
// against values worked out by hand. The fixture's tests fill 32 timings through set_durations()
// and read the outcome through compute(); the later tests build their own input for other run
// counts and for the standard deviation. Inputs are given out of order in several tests, since
// percentiles are read from a sorted copy that the computation leaves in the arena. Durations are
// unsigned 64-bit differences, so both they and their sum wrap.
struct RunStatisticsTest : ::testing::Test {
    Arena *arena = arena_create(1ull << 24, 8192, 32);
    AttemptTimings timings[32] = {};

    void TearDown() override { platform_memory_release(arena, arena->reserved); }

    // Needs at least 32 durations, as the loop reads that many whatever the vector's size. Starts
    // differ from run to run, so a result taken from the stamps themselves instead of their
    // difference would show.
    void set_durations(const std::vector<u64> &durations) {
        for (u32 run = 0; run < 32; run += 1) {
            timings[run].attempt_start = 1000000 + run * 7;
            timings[run].attempt_end = timings[run].attempt_start + durations[run];
        }
    }

    RunStatistics compute() {
        RunStatistics statistics;
        // The function fills the caller's struct and returns its address.
        EXPECT_EQ(compute_run_statistics(&statistics, arena, timings, 32), &statistics);
        return statistics;
    }
};

TEST_F(RunStatisticsTest, EqualDurations) {
    set_durations(std::vector<u64>(32, 4242));
    RunStatistics s = compute();
    for (u64 field : {s.average, s.min, s.p25, s.median, s.p75, s.p99, s.max}) EXPECT_EQ(field, 4242u);
}

TEST_F(RunStatisticsTest, FallingDurationsSortAscending) {
    std::vector<u64> durations;
    // Falling input is the exact reverse of the sorted order, so a missing sort would swap the
    // minimum and the maximum.
    for (u32 run = 0; run < 32; run += 1) durations.push_back(1000 - run * 10);  // 1000 down to 690
    set_durations(durations);
    u64 before = arena_position(arena);
    RunStatistics s = compute();
    EXPECT_EQ(s.min, 690u);
    EXPECT_EQ(s.max, 1000u);
    EXPECT_EQ(s.p99, 1000u);
    // Sorted, index i holds 690 + 10 × i, and 25% of 32 is index 8: 770. For p99, 0.99 × 32 =
    // 31.68 rounds down to 31, the last one.
    EXPECT_EQ(s.p25, 690u + 8 * 10);
    EXPECT_EQ(s.median, 690u + 16 * 10);
    EXPECT_EQ(s.p75, 690u + 24 * 10);
    // The working array is left in the arena, sorted.
    EXPECT_GE(arena_position(arena), before + 32 * sizeof(u64));
    // The array is the last thing pushed, so its 32 values end at the arena's current position,
    // which counts from the arena's own address.
    const u64 *sorted = (const u64 *)((u8 *)arena + arena_position(arena) - 32 * sizeof(u64));
    EXPECT_TRUE(std::is_sorted(sorted, sorted + 32));
    EXPECT_EQ(sorted[0], 690u);
    EXPECT_EQ(sorted[31], 1000u);
}

TEST_F(RunStatisticsTest, OrderStatisticsOfShuffledDurations) {
    std::vector<u64> durations;
    // 13 and 32 share no factor, so the remainders take each value from 0 to 31 once. Sorted,
    // index i holds 100 × i + 5.
    for (u64 run = 0; run < 32; run += 1) durations.push_back((run * 13) % 32 * 100 + 5);  // a permutation
    set_durations(durations);
    RunStatistics s = compute();
    EXPECT_EQ(s.min, 5u);
    EXPECT_EQ(s.p25, 805u);
    EXPECT_EQ(s.median, 1605u);  // the upper middle value
    EXPECT_EQ(s.p75, 2405u);
    EXPECT_EQ(s.p99, 3105u);
    EXPECT_EQ(s.max, 3105u);
    // 49600 + 160 = 49760, and 49760 / 32 = 1555 with no remainder.
    EXPECT_EQ(s.average, (31u * 32 / 2 * 100 + 32 * 5) / 32);
}

TEST_F(RunStatisticsTest, AverageRoundsDown) {
    std::vector<u64> durations(32, 100);
    // The sum is 3231, one short of 32 × 101, so the average stays at 100; the one tick added
    // below makes it 3232.
    durations[5] += 31;
    set_durations(durations);
    EXPECT_EQ(compute().average, 100u);
    durations[6] += 1;
    set_durations(durations);
    EXPECT_EQ(compute().average, 101u);
}

TEST_F(RunStatisticsTest, EndBeforeStartWrapsAndSortsLast) {
    set_durations(std::vector<u64>(32, 64));
    timings[3].attempt_start = 500;
    timings[3].attempt_end = 400;  // duration 2^64 - 100
    RunStatistics s = compute();
    EXPECT_EQ(s.max, ~(u64)0 - 99);
    EXPECT_EQ(s.p99, ~(u64)0 - 99);
    // Only one duration wrapped, and it sorts to index 31; index 24 still holds an ordinary 64.
    EXPECT_EQ(s.p75, 64u);
    EXPECT_EQ(s.min, 64u);
    // 31 × 64 + 2^64 − 100, modulo 2^64, shifted right by 5.
    EXPECT_EQ(s.average, (u64)(31 * 64 - 100) >> 5);
}

TEST_F(RunStatisticsTest, OnlyAttemptStartAndEndCount) {
    std::vector<u64> durations;
    for (u32 run = 0; run < 32; run += 1) durations.push_back(300 + (run % 5) * 11);
    set_durations(durations);
    RunStatistics plain = compute();
    for (u32 run = 0; run < 32; run += 1) {
        // Values that would spoil the results if they were used: the parse ends before it starts,
        // and the output starts at the largest stamp there is.
        timings[run].parse_start = 0xDEAD + run;
        timings[run].parse_end = 3;
        timings[run].output_start = ~(u64)0;
        timings[run].output_end = run * 1000003;
    }
    RunStatistics noisy = compute();
    EXPECT_EQ(noisy.average, plain.average);
    EXPECT_EQ(noisy.min, plain.min);
    EXPECT_EQ(noisy.p25, plain.p25);
    EXPECT_EQ(noisy.median, plain.median);
    EXPECT_EQ(noisy.p75, plain.p75);
    EXPECT_EQ(noisy.p99, plain.p99);
    EXPECT_EQ(noisy.max, plain.max);
}

struct RunCountCase {
    u32 runs;
    // Sorted indices of 25%, the median, 75% and 99%.
    u32 p25;
    // At floor(runs / 2), so an even count takes the upper of the two middle values: index 5 of
    // 10.
    u32 median;
    u32 p75;
    // At 100 runs this is the last index, 99; at 101 runs, 99.99 rounds down to 99, one before the
    // last.
    u32 p99;
};

// Any number of runs: the percentiles are the sorted durations at
// floor(fraction × runs), 99% at most the last; the average is the sum over
// the runs, rounded down. 32 runs give the indices of the summary line's
// statistics as they always were.
TEST(RunStatistics, OrderStatisticsOfAnyRunCount) {
    const RunCountCase cases[] = {
        {1, 0, 0, 0, 0},         {2, 0, 1, 1, 1},         {3, 0, 1, 2, 2},        {4, 1, 2, 3, 3},
        {5, 1, 2, 3, 4},         {10, 2, 5, 7, 9},        {31, 7, 15, 23, 30},    {32, 8, 16, 24, 31},
        {33, 8, 16, 24, 32},     {100, 25, 50, 75, 99},   {101, 25, 50, 75, 99},  {1000, 250, 500, 750, 990},
        {100000, 25000, 50000, 75000, 99000},
    };
    Arena *arena = arena_create(1ull << 28, 8192, 32);
    for (const RunCountCase &test_case : cases) {
        SCOPED_TRACE(test_case.runs);
        // The durations 1000, 1003, 1006, ... in a scrambled order.
        std::vector<AttemptTimings> timings(test_case.runs);
        u64 sum = 0;
        for (u32 run = 0; run < test_case.runs; run += 1) {
            // 7919 is prime and divides none of the run counts, so each rank from 0 to runs - 1
            // comes up once. With 4 runs the ranks are 0, 3, 2, 1.
            u64 rank = ((u64)run * 7919) % test_case.runs;
            timings[run].attempt_start = 50 + run;
            timings[run].attempt_end = timings[run].attempt_start + 1000 + 3 * rank;
            sum += 1000 + 3 * rank;
        }
        u64 position = arena_position(arena);
        RunStatistics s;
        compute_run_statistics(&s, arena, timings.data(), test_case.runs);
        // Drops the working array before the next case; the results are in s, outside the arena.
        arena_pop_to(arena, position);
        EXPECT_EQ(s.min, 1000u);
        EXPECT_EQ(s.max, 1000u + 3 * (test_case.runs - 1));
        EXPECT_EQ(s.p25, 1000u + 3 * test_case.p25);
        EXPECT_EQ(s.median, 1000u + 3 * test_case.median);
        EXPECT_EQ(s.p75, 1000u + 3 * test_case.p75);
        EXPECT_EQ(s.p99, 1000u + 3 * test_case.p99);
        EXPECT_EQ(s.average, sum / test_case.runs);
    }
    platform_memory_release(arena, arena->reserved);
}

struct DeviationCase {
    std::vector<u64> durations;
    double deviation;
};

// The sample standard deviation, by N − 1; none for one run.
TEST(RunStatistics, StandardDeviation) {
    // For 10 and 20 the mean is 15 and the squared distances add up to 50; divided by N − 1 = 1,
    // the root is 7.071. The eight values have a mean of 5 and a sum of 32, so the root of 32 / 7
    // gives 2.138. One run would divide by zero, so 0 is expected instead.
    const DeviationCase cases[] = {
        {{777}, 0.0},
        {{10, 20}, 7.0710678118654755},
        {{2, 4, 4, 4, 5, 5, 7, 9}, 2.1380899352993950},
        {std::vector<u64>(32, 4242), 0.0},
        // Far from zero, where squares of the durations themselves would lose digits.
        {{100000000001, 100000000003}, 1.4142135623730951},
    };
    for (const DeviationCase &test_case : cases) {
        // run_statistics_of() sorts the durations in place, as checked below, so it gets a copy of
        // the const case.
        std::vector<u64> durations = test_case.durations;
        RunStatistics s;
        run_statistics_of(&s, durations.data(), (u32)durations.size());
        EXPECT_NEAR(s.standard_deviation, test_case.deviation, 1e-9) << durations.size();
        EXPECT_TRUE(std::is_sorted(durations.begin(), durations.end()));
    }
}
