// The attempts that the harness knows; an attempt's index here is its number on
// the command line.
#pragma once

#include "../attempts/shared/attempt_frame.h"
#include "../platform/string_slice.h"

// Fills in the timings; silent 1 writes nothing to the console. Failures end
// the process.
typedef void AttemptEntry(Arena *arena, AttemptTimings *timings, u32 silent);

struct Attempt {
    StringSlice label;
    AttemptEntry *entry;
    // The same attempt on bytes already in memory, for the tests that hold every
    // attempt to Attempt 01's result.
    const AttemptWork *work;
};

extern const Attempt attempt_registry[];
extern const u32 attempt_registry_size;

// An upper bound of the registry's size, for the per-attempt slots of the
// benchmark command.
enum : u32 { ATTEMPT_REGISTRY_CAPACITY = 16 };
