#pragma once

#include "../memory/arena.h"

// The generate command: writes measurements.txt and returns the exit code.
u32 run_generate(Arena *arena);
