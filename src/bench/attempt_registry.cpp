#include "attempt_registry.h"

#include "../attempts/attempt_01/attempt_01.h"
#include "../attempts/attempt_02/attempt_02.h"
#include "../attempts/attempt_03/attempt_03.h"
#include "../attempts/attempt_04/attempt_04.h"
#include "../attempts/attempt_05/attempt_05.h"

#define ATTEMPT_LABEL(text) {(const u8 *)(text), (u32)(sizeof(text) - 1)}

static const AttemptShape ATTEMPT_SHAPES_ONE_THREAD[] = {
    {"as the tool runs", 0, 0, 0, 0},
};

// As the tool runs it, and with chunks so small that inputs of a few lines
// cross many chunk boundaries, on one thread and on more threads than most
// inputs have lines. Each chunk costs a claim, a look for its first line
// start and a flush of the slots its lines touched, so chunks of a few bytes
// take inputs of megabytes a long time.
static const AttemptShape ATTEMPT_03_SHAPES[] = {
    {"as the tool runs", 0, 0, 0, 0},
    {"one thread, 7-byte chunks", 1, 7, 0, 1ull << 20},
    {"3 threads, 1-byte chunks", 3, 1, 0, 1ull << 20},
    {"8 threads, 64-byte chunks", 8, 64, 0, 2ull << 20},
    {"5 threads, 4 KiB chunks", 5, 4096, 0, 0},
};

// One thread whatever the shape: pieces and buffers so small that inputs of a
// few lines cross many of their edges (the smallest buffer holds a line or
// two that the fast way takes), and buffers large enough for the kernel's
// three cursors in pieces of a few of them.
static const AttemptShape ATTEMPT_04_SHAPES[] = {
    {"as the tool runs", 0, 0, 0, 0},
    {"7-byte pieces, the smallest buffers", 0, 7, 1, 1ull << 20},
    {"4 KiB pieces, 200-byte buffers", 0, 4096, 200, 0},
    {"the tool's pieces, 1 KiB buffers", 0, 0, 1024, 0},
    {"64 KiB pieces, 16 KiB buffers", 0, 64 << 10, 16 << 10, 0},
};

// Attempt 03's small chunks on several threads, with buffers as small as
// Attempt 04's.
static const AttemptShape ATTEMPT_05_SHAPES[] = {
    {"as the tool runs", 0, 0, 0, 0},
    {"3 threads, 1-byte chunks, the smallest buffers", 3, 1, 1, 1ull << 20},
    {"8 threads, 64-byte chunks, 160-byte buffers", 8, 64, 160, 2ull << 20},
    {"5 threads, 4 KiB chunks, 1000-byte buffers", 5, 4096, 1000, 0},
    {"4 threads, 48 KiB chunks, 13 KiB buffers", 4, 48 << 10, 13 << 10, 0},
};

const Attempt attempt_registry[] = {
    {ATTEMPT_LABEL("Attempt 01"), &attempt_01_work, true, false, ATTEMPT_SHAPES_ONE_THREAD,
     ARRAY_COUNT(ATTEMPT_SHAPES_ONE_THREAD)},
    {ATTEMPT_LABEL("Attempt 02"), &attempt_02_work, true, true, ATTEMPT_SHAPES_ONE_THREAD,
     ARRAY_COUNT(ATTEMPT_SHAPES_ONE_THREAD)},
    // Its exact sums print Attempt 01's means but are other doubles.
    {ATTEMPT_LABEL("Attempt 03"), &attempt_03_work, false, true, ATTEMPT_03_SHAPES, ARRAY_COUNT(ATTEMPT_03_SHAPES)},
    {ATTEMPT_LABEL("Attempt 04"), &attempt_04_work, false, true, ATTEMPT_04_SHAPES, ARRAY_COUNT(ATTEMPT_04_SHAPES)},
    {ATTEMPT_LABEL("Attempt 05"), &attempt_05_work, false, true, ATTEMPT_05_SHAPES, ARRAY_COUNT(ATTEMPT_05_SHAPES)},
};

const u32 attempt_registry_size = ARRAY_COUNT(attempt_registry);

static_assert(ARRAY_COUNT(attempt_registry) <= ATTEMPT_REGISTRY_CAPACITY, "raise ATTEMPT_REGISTRY_CAPACITY");
