#pragma once

#include "../memory/arena.h"

// The benchmark command: every attempt warmed up and measured, then the summaries.
u32 run_benchmark(Arena *arena);
