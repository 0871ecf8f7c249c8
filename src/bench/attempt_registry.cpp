#include "attempt_registry.h"

#include "../attempts/attempt_01/attempt_01.h"
#include "../attempts/attempt_02/attempt_02.h"
#include "../attempts/attempt_03/attempt_03.h"

#define ATTEMPT_LABEL(text) {(const u8 *)(text), (u32)(sizeof(text) - 1)}

static const AttemptShape ATTEMPT_SHAPES_ONE_THREAD[] = {
    {"as the tool runs", 0, 0, 0},
};

// As the tool runs it, and with chunks so small that inputs of a few lines
// cross many chunk boundaries, on one thread and on more threads than most
// inputs have lines. After each chunk a table goes through all its names, so
// the smallest chunks take inputs of many names and megabytes a long time.
static const AttemptShape ATTEMPT_03_SHAPES[] = {
    {"as the tool runs", 0, 0, 0},
    {"one thread, 7-byte chunks", 1, 7, 1ull << 20},
    {"3 threads, 1-byte chunks", 3, 1, 1ull << 20},
    {"8 threads, 64-byte chunks", 8, 64, 2ull << 20},
    {"5 threads, 4 KiB chunks", 5, 4096, 0},
};

const Attempt attempt_registry[] = {
    {ATTEMPT_LABEL("Attempt 01"), &attempt_01_work, true, false, ATTEMPT_SHAPES_ONE_THREAD,
     ARRAY_COUNT(ATTEMPT_SHAPES_ONE_THREAD)},
    {ATTEMPT_LABEL("Attempt 02"), &attempt_02_work, true, true, ATTEMPT_SHAPES_ONE_THREAD,
     ARRAY_COUNT(ATTEMPT_SHAPES_ONE_THREAD)},
    // Its exact sums print Attempt 01's means but are other doubles.
    {ATTEMPT_LABEL("Attempt 03"), &attempt_03_work, false, true, ATTEMPT_03_SHAPES, ARRAY_COUNT(ATTEMPT_03_SHAPES)},
};

const u32 attempt_registry_size = ARRAY_COUNT(attempt_registry);

static_assert(ARRAY_COUNT(attempt_registry) <= ATTEMPT_REGISTRY_CAPACITY, "raise ATTEMPT_REGISTRY_CAPACITY");
