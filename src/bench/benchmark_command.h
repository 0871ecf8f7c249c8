#pragma once

#include "../memory/arena.h"
#include "../platform/string_slice.h"
#include "run_statistics.h"

// Runs of each attempt whose timings are discarded, before the measured ones.
enum : u32 { BENCHMARK_WARMUP_RUNS = 4 };

// The benchmark command: every attempt warmed up and measured, then the summaries.
u32 run_benchmark(Arena *arena);

// The summary line of one attempt: its average in seconds at the given rate,
// and the order statistics, in the arena.
StringSlice benchmark_format_summary(Arena *arena, StringSlice label, const RunStatistics *statistics,
                                     u64 ticks_per_second);
