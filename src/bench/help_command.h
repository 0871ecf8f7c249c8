#pragma once

#include "../memory/arena.h"

// The help command (help, -h, --help): a short usage text on standard output,
// with the attempts of the registry, and exit code 0.
u32 run_help(Arena *arena);
