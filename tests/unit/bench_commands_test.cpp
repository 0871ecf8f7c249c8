// The harness's own lines and memory: the run command's timing lines from
// given stamps, the benchmark summary from given statistics, and a benchmark
// that gives back what every run took.
#include <gtest/gtest.h>

#include <string>

#include "bench/attempt_registry.h"
#include "bench/benchmark_command.h"
#include "bench/run_command.h"
#include "console_capture.h"
#include "timing/clock.h"

static std::string bench_test_text(StringSlice slice) { return std::string((const char *)slice.bytes, slice.count); }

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

// Every statistic distinct, so that each shows in its own place, and the
// seconds come from the average (the median would give 1.333333s).
TEST(BenchmarkCommand, SummaryLineFromGivenStatistics) {
    Arena *arena = arena_create(1 << 20, 8192, 32);
    RunStatistics statistics;
    statistics.average = 3000000000;
    statistics.min = 1024;
    statistics.p25 = 1500000000;
    statistics.median = 2000000000;
    statistics.p75 = 2500000000;
    statistics.p99 = 11000000000;
    statistics.max = 12345678901;
    StringSlice line = benchmark_format_summary(arena, SLICE_LITERAL("Attempt 01"), &statistics, 1500000000);
    EXPECT_EQ(bench_test_text(line),
              "Attempt 01 - Average 3.00000 G ticks (2.000000s - 2000.000000ms - 2000000.000000us)(min: 1.02400 k, "
              "25%: 1.50000 G, median: 2.00000 G, 75%: 2.50000 G, 99%: 11.00000 G, max: 12.34568 G)\n");
    platform_memory_release(arena, arena->reserved);
}

// The most that one silent run of any attempt commits in a fresh arena.
static u64 bench_test_single_run_commit() {
    u64 most = 0;
    for (u32 index = 0; index < attempt_registry_size; index += 1) {
        Arena *arena = arena_create(1ull << 30, 8192, 32);
        AttemptTimings timings = {};
        attempt_registry[index].entry(arena, &timings, 1);
        most = arena->committed > most ? arena->committed : most;
        arena_pop_to(arena, 0);
        platform_memory_release(arena, arena->reserved);
    }
    return most;
}

// Commits only grow, so they show the most the arena ever held: a benchmark
// whose runs kept what they took would hold 36 tables at its end.
TEST(BenchmarkCommand, EveryRunGivesItsMemoryBack) {
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\nb;-1.5\nb;2.5\n");
    WorkingFolder working_folder(folder.path);
    u64 single_run = bench_test_single_run_commit();

    Arena *arena = arena_create(1ull << 30, 8192, 32);
    u64 before = arena_position(arena);
    ConsoleCapture console;
    EXPECT_EQ(run_benchmark(arena), 0u);
    std::string text = console.finish();
    EXPECT_EQ(arena->current, arena);
    EXPECT_LE(arena->committed, single_run + 2 * platform_page_size());

    // What stays is the summary lines, each with its NUL and at most an
    // alignment's gap before it.
    u64 summary_bytes = 0;
    size_t at = 0;
    for (u32 index = 0; index < attempt_registry_size; index += 1) {
        size_t start = text.find(" - Average ", at);
        ASSERT_NE(start, std::string::npos) << text;
        start = text.rfind('\n', start) + 1;
        size_t end = text.find('\n', start) + 1;
        summary_bytes += end - start;
        at = end;
    }
    u64 kept = arena_position(arena) - before;
    EXPECT_GE(kept, summary_bytes + attempt_registry_size);
    EXPECT_LE(kept, summary_bytes + attempt_registry_size * 32);
    platform_memory_release(arena, arena->reserved);
}
