#pragma once

#include "../memory/arena.h"

// The version command (version, --version): the commit that the tool was built
// from, as the benchmark's export records it (tool_version.h), on one line of
// standard output, and exit code 0.
u32 run_version(Arena *arena);
