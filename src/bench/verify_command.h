#pragma once

#include "../memory/arena.h"
#include "../platform/console.h"

// The verify command: every registered attempt once over the file, in
// registry order, and for each after the first one line that says whether its
// result line is Attempt 01's or where it first differs. 0 when every line is
// Attempt 01's, EXIT_RESULTS_DIFFER when any is not; a file that cannot be
// read ends the process as it does for run.
u32 run_verify(Arena *arena, FileName file);
