#pragma once

#include "../memory/arena.h"
#include "../platform/console.h"
#include "attempt_registry.h"

// The verify command: every registered attempt once over the file, in
// registry order, and for each after the first one line that says whether its
// result line is Attempt 01's or where it first differs. 0 when every line is
// Attempt 01's, EXIT_RESULTS_DIFFER when any is not; a file that cannot be
// read ends the process as it does for run.
u32 run_verify(Arena *arena, FileName file);

// The same over the rows of any table whose first row is Attempt 01: the
// command passes attempt_registry, the tests tables with an attempt that
// differs.
u32 verify_attempts(Arena *arena, const Attempt *attempts, u32 attempt_count, FileName file);
