// The attempts that the harness knows; an attempt's index here is its number on
// the command line.
#pragma once

#include "../attempts/attempt_timings.h"
#include "../memory/arena.h"
#include "../platform/string_slice.h"

// Fills in the timings; silent 1 writes nothing to the console. Failures end
// the process.
typedef void AttemptEntry(Arena *arena, AttemptTimings *timings, u32 silent);

struct Attempt {
    StringSlice label;
    AttemptEntry *entry;
};

enum : u32 { ATTEMPT_REGISTRY_SIZE = 1 };

extern const Attempt attempt_registry[ATTEMPT_REGISTRY_SIZE];
