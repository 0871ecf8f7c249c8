// The benchmark command's summary from given statistics, and a benchmark that
// gives back what every run took.
#include <gtest/gtest.h>

#include <string>

#include "bench/attempt_registry.h"
#include "generate/station_table.h"
#include "bench/benchmark_command.h"
#include "bench/benchmark_export.h"
#include "console_capture.h"
#include "platform/platform.h"
#include "temp_folder.h"

static std::string benchmark_test_text(StringSlice slice) { return std::string((const char *)slice.bytes, slice.count); }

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
    EXPECT_EQ(benchmark_test_text(line),
              "Attempt 01 - Average 3.00000 G ticks (2.000000s - 2000.000000ms - 2000000.000000us)(min: 1.02400 k, "
              "25%: 1.50000 G, median: 2.00000 G, 75%: 2.50000 G, 99%: 11.00000 G, max: 12.34568 G)\n");
    platform_memory_release(arena, arena->reserved);
}

// The most that one silent run of any attempt commits in a fresh arena.
static u64 benchmark_test_single_run_commit() {
    u64 most = 0;
    for (u32 index = 0; index < attempt_registry_size; index += 1) {
        Arena *arena = arena_create(1ull << 30, 8192, 32);
        AttemptTimings timings = {};
        attempt_frame_run(arena, &timings, 1, attempt_registry[index].work, measurements_file);
        most = arena->committed > most ? arena->committed : most;
        arena_pop_to(arena, 0);
        platform_memory_release(arena, arena->reserved);
    }
    return most;
}

// Commits only grow, so they show the most the arena ever held: a benchmark
// whose runs kept what they took would hold 36 tables at its end. In either
// order; the interleaved one keeps every run's timings and page-cache state
// to the end, below the summaries.
TEST(BenchmarkCommand, EveryRunGivesItsMemoryBack) {
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\nb;-1.5\nb;2.5\n");
    WorkingFolder working_folder(folder.path);
    u64 single_run = benchmark_test_single_run_commit();

    for (BenchmarkOrder order : {BENCHMARK_ORDER_GROUPED, BENCHMARK_ORDER_INTERLEAVED}) {
        SCOPED_TRACE(benchmark_order_names[order]);
        Arena *arena = arena_create(1ull << 30, 8192, 32);
        u64 before = arena_position(arena);
        ConsoleCapture console;
        BenchmarkRequest request = benchmark_request_default();
        request.order = order;
        EXPECT_EQ(run_benchmark(arena, &request), 0u);
        std::string text = console.finish();
        u64 kept_runs = order == BENCHMARK_ORDER_INTERLEAVED
                            ? (sizeof(AttemptTimings) + sizeof(PageCacheState)) * BENCHMARK_MEASURED_RUNS *
                                  attempt_registry_size
                            : 0;
        EXPECT_EQ(arena->current, arena);
        EXPECT_LE(arena->committed, single_run + kept_runs + 2 * platform_page_size());

        // What stays is the summary lines, each with its NUL and at most an
        // alignment's gap before it, above the kept runs.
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
        EXPECT_GE(kept, kept_runs + summary_bytes + attempt_registry_size);
        EXPECT_LE(kept, kept_runs + summary_bytes + attempt_registry_size * 32 + 64);
        platform_memory_release(arena, arena->reserved);
    }
}
