// The average and order statistics of the measured runs' overall durations.
#pragma once

#include "../attempts/shared/attempt_timings.h"
#include "../memory/arena.h"

enum : u32 { BENCHMARK_MEASURED_RUNS = 32 };

// Tick counts.
struct RunStatistics {
    u64 average;
    u64 min;
    u64 max;
    u64 median;
    u64 p25;
    u64 p75;
    u64 p99;
};

// Reads attempt start and end of BENCHMARK_MEASURED_RUNS timings. The sorted
// working array stays in the arena for the caller to pop. Returns out.
RunStatistics *compute_run_statistics(RunStatistics *out, Arena *arena, const AttemptTimings *timings);
