// The average, spread and order statistics of measured runs' durations.
#pragma once

#include "../attempts/frame/attempt_timings.h"
#include "../memory/arena.h"

// The benchmark's measured runs of each attempt when no option says otherwise.
enum : u32 { BENCHMARK_MEASURED_RUNS = 32 };

// Tick counts, of N durations sorted in ascending unsigned order: a
// percentile is the duration at index floor(fraction × N), 99% capped at the
// last index (N − 1), so with 32 runs the indices are 8, 16, 24 and 31 and the
// median is the upper of the two middle values.
struct RunStatistics {
    u64 average;  // the sum, modulo 2^64, divided by N and rounded down
    u64 min;
    u64 max;
    u64 median;
    u64 p25;
    u64 p75;
    u64 p99;
    // The sample standard deviation (divided by N − 1; 0 for one run), in
    // ticks, as a double.
    f64 standard_deviation;
};

// The statistics of count durations (at least 1), which it sorts in place.
RunStatistics *run_statistics_of(RunStatistics *out, u64 *durations, u32 count);

// The statistics of the overall durations (attempt end minus attempt start) of
// count timings. The sorted working array of count durations stays in the
// arena for the caller to pop. Returns out.
RunStatistics *compute_run_statistics(RunStatistics *out, Arena *arena, const AttemptTimings *timings, u32 count);
