// The run command's timing lines from given stamps.
#include <gtest/gtest.h>

#include <string>

#include "bench/run_command.h"
#include "console_capture.h"
#include "platform/platform.h"
#include "timing/clock.h"

// Distinct intervals, each of them between its own two stamps; any other pair
// gives other numbers.
TEST(RunCommand, TimingLinesTakeTheirIntervalsFromTheirOwnStamps) {
    Arena *arena = arena_create(1 << 20, 8192, 32);
    AttemptTimings timings;
    timings.attempt_start = 1000;
    timings.parse_start = 5000;
    timings.parse_end = timings.parse_start + 123456789;
    timings.output_start = timings.parse_end + 7;
    timings.output_end = timings.output_start + 2345678;
    timings.attempt_end = timings.output_end + 999;
    u64 saved_frequency = tsc_frequency;
    tsc_frequency = 3000000000;
    ConsoleCapture console;
    run_print_timings(arena, &timings);
    std::string text = console.finish();
    tsc_frequency = saved_frequency;
    platform_memory_release(arena, arena->reserved);
    EXPECT_EQ(text,
              "Reading - 123.45679M ticks - 0.041152s - 41.152263ms\n"
              "Output - 2.34568M ticks - 0.000782s - 0.781893ms\n"
              "Overall - 125.80747M ticks - 0.041936s - 41.935824ms\n");
}
