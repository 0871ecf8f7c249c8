// How generate makes its lines, chosen by the processors that the process may
// run on: with one, the line loop on the calling thread through one buffer;
// with more, one worker per processor. Both write the same file.
#pragma once

#include "generate_workers.h"

struct GeneratePlan {
    GenerateOutput output;    // one processor
    GenerateWorkers workers;  // more; worker_count 0 with one
};

// Takes the plan's memory from the arena, before the file is made.
GeneratePlan generate_plan_make(Arena *arena, u32 processor_count);

// Writes lines 0 to line_count - 1 from generator_state to the file, the last
// write included.
void generate_plan_run(Arena *arena, GeneratePlan *plan, PlatformHandle file, u64 line_count);
