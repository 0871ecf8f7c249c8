#pragma once

#include "../memory/arena.h"

// The attempts command: the registry for scripts and tests, on standard
// output, and exit code 0. A header line, then one line per row in registry
// order, the fields separated by tabs:
//   index  label  threads  measured_against  reading
// threads is "one" or "all", measured_against an index or "-" for none,
// reading "in_place", "by_offset" or "at_run_time".
u32 run_attempts_list(Arena *arena);
