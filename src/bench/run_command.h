#pragma once

#include "../attempts/frame/attempt_timings.h"
#include "../memory/arena.h"
#include "../platform/console.h"

// The run command: one attempt on the file, its result line and its timing lines.
u32 run_attempt(Arena *arena, u32 attempt_index, FileName file);

// The Reading, Output and Overall lines of an attempt's timings, in seconds at
// tsc_frequency.
void run_print_timings(Arena *arena, const AttemptTimings *timings);
