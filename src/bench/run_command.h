#pragma once

#include "../memory/arena.h"

// The run command: one attempt, its result line and its timing lines.
u32 run_attempt(Arena *arena, u32 attempt_index);
