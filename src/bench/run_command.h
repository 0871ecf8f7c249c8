#pragma once

#include "../attempts/frame/attempt_timings.h"
#include "../memory/arena.h"
#include "../platform/console.h"
#include "page_cache.h"

// The run command: one attempt on the file, the page cache first set as the
// mode asks, its result line and its timing lines.
u32 run_attempt(Arena *arena, u32 attempt_index, FileName file, PageCacheMode page_cache);

// The Reading, Output and Overall lines of an attempt's timings, in seconds at
// tsc_frequency.
void run_print_timings(Arena *arena, const AttemptTimings *timings);
