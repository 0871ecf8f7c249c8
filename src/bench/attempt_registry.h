// The attempts that the harness knows; an attempt's index here is its number on
// the command line. A row says everything about its attempt: what the commands
// show and run, and what the tests that hold it to Attempt 01's result (the
// first row) need to know.
#pragma once

#include "../attempts/shared/attempt_frame.h"
#include "../platform/string_slice.h"

// What an attempt's result may differ in from Attempt 01's, as bits.
enum : u32 {
    ATTEMPT_RESULT_EXACT = 0,
    // The mean may be that of the exact sum of the readings where Attempt 01's
    // double sum, added in file order, rounds to another tenth.
    ATTEMPT_RESULT_MEAN_OF_EXACT_SUM = 1u << 0,
};

// A way to run an attempt in the tests, besides the kernel level, which they
// try every one of.
struct AttemptShape {
    const char *what;
    u32 workers;      // AttemptOptions.workers
    u64 chunk_bytes;  // AttemptOptions.chunk_bytes
};

struct Attempt {
    StringSlice label;
    const AttemptWork *work;
    // ATTEMPT_RESULT_ bits, and why the attempt needs them (null for none).
    u32 result_allowance;
    const char *allowance_reason;
    // Whether it runs kernels of KERNEL_LEVELS, each of which it must report.
    bool runs_kernels;
    // At least one: as the tool runs it.
    const AttemptShape *shapes;
    u32 shape_count;
};

extern const Attempt attempt_registry[];
extern const u32 attempt_registry_size;

// An upper bound of the registry's size, for the per-attempt slots of the
// benchmark command.
enum : u32 { ATTEMPT_REGISTRY_CAPACITY = 16 };
