#pragma once

#include "../memory/arena.h"

// Runs of each attempt whose timings are discarded, before the measured ones.
enum : u32 { BENCHMARK_WARMUP_RUNS = 4 };

// The benchmark command: every attempt warmed up and measured, then the summaries.
u32 run_benchmark(Arena *arena);
