#pragma once

#include "../memory/arena.h"
#include "../platform/console.h"
#include "attempt_registry.h"
#include "page_cache.h"
#include "run_statistics.h"

// Runs of each attempt whose timings are discarded, before the measured ones,
// when no option says otherwise.
enum : u32 { BENCHMARK_WARMUP_RUNS = 4 };

// The order of a benchmark's runs. Grouped: every run of one attempt, its
// warm-ups first, before the next attempt's. Interleaved: the first warm-up of
// every attempt, then the second, and so on, and after all warm-ups the first
// measured run of every attempt, then the second: drift of a shared machine
// over the benchmark then falls on every attempt alike.
enum BenchmarkOrder : u32 {
    BENCHMARK_ORDER_GROUPED,
    BENCHMARK_ORDER_INTERLEAVED,
    BENCHMARK_ORDER_COUNT,
};

// The orders' names, for --order and the export.
extern const char *const benchmark_order_names[BENCHMARK_ORDER_COUNT];

// What a benchmark runs, on which file, and where it exports what it measured.
struct BenchmarkRequest {
    FileName file;
    u32 attempts[ATTEMPT_REGISTRY_CAPACITY];  // registry indices, in the order they run
    u32 attempt_count;
    u32 warmup_runs;
    u32 measured_runs;  // at least 1
    BenchmarkOrder order;
    FileName export_json;  // a null path: no export
    FileName export_csv;
    PageCacheMode page_cache;  // set before the runs as it says
};

// Every attempt in registry order, 4 warm-ups and 32 measured runs each,
// grouped, on measurements.txt as the page cache holds it, without exports.
BenchmarkRequest benchmark_request_default();

// The benchmark command: every attempt asked for warmed up and measured, then
// the summaries, the exports and, on standard error, a warning when a
// measured run began with the file not wholly in the page cache (unless it
// was asked to begin cold).
u32 run_benchmark(Arena *arena, const BenchmarkRequest *request);

// The summary line of one attempt: its average in seconds at the given rate,
// and the order statistics, in the arena.
StringSlice benchmark_format_summary(Arena *arena, StringSlice label, const RunStatistics *statistics,
                                     u64 ticks_per_second);
