// The attempts that the harness knows; an attempt's index here is its number on
// the command line. A row says everything about its attempt: what the commands
// show and run, what the benchmark scripts and the tests read of it (through
// `attempts`, or the row itself), and what the tests that hold it to Attempt
// 01's result (the first row) need to know.
#pragma once

#include "../attempts/frame/attempt_frame.h"
#include "../platform/string_slice.h"

// A way to run an attempt in the tests, besides the kernel level, which they
// try every one of.
struct AttemptShape {
    const char *what;
    u32 workers;       // AttemptOptions.workers
    u64 chunk_bytes;   // AttemptOptions.chunk_bytes
    u64 buffer_bytes;  // AttemptOptions.buffer_bytes
    // Inputs longer than this skip the shape (0: none do), where it would
    // take the tests long and find nothing that smaller inputs do not.
    u64 input_bytes_limit;
    // AttemptOptions.reading_way, for an attempt that reads either way; the
    // tests check that a forced way is the only one that read.
    ReadingWay reading_way;
};

// How many threads an attempt reads the file on.
enum AttemptThreads : u32 {
    ATTEMPT_THREADS_ONE,  // the calling thread alone; it starts none
    ATTEMPT_THREADS_ALL,  // a thread on every processor of the affinity mask
    ATTEMPT_THREADS_COUNT,
};

// How an attempt gets at the file's bytes.
enum AttemptReading : u32 {
    ATTEMPT_READING_IN_PLACE,     // through the mapping
    ATTEMPT_READING_BY_OFFSET,    // read at offsets into buffers of its own
    ATTEMPT_READING_AT_RUN_TIME,  // one of those, chosen while it runs
    ATTEMPT_READING_COUNT,
};

// The words that `attempts` prints for each of them, by value.
extern const StringSlice attempt_threads_words[ATTEMPT_THREADS_COUNT];
extern const StringSlice attempt_reading_words[ATTEMPT_READING_COUNT];

// measured_against of an attempt that is set against none.
enum : u32 { ATTEMPT_MEASURED_AGAINST_NONE = 0xFFFFFFFFu };

struct Attempt {
    StringSlice label;
    const AttemptWork *work;
    AttemptThreads threads;
    // The index of the earlier attempt whose time the benchmark scripts set
    // this one's against, the one it is built to beat; for the reference,
    // ATTEMPT_MEASURED_AGAINST_NONE.
    u32 measured_against;
    AttemptReading reading;
    // Whether it adds every station's readings as doubles in file order, as
    // Attempt 01 does: then its table matches Attempt 01's bit for bit, sums
    // included, and not only in the result line that every attempt must print.
    bool adds_in_file_order;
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
