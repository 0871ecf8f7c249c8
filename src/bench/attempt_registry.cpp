#include "attempt_registry.h"

#include "../attempts/attempt_01/attempt_01.h"
#include "../attempts/attempt_02/attempt_02.h"
#include "../attempts/attempt_03/attempt_03.h"
#include "../attempts/attempt_04/attempt_04.h"
#include "../attempts/attempt_05/attempt_05.h"
#include "../attempts/attempt_06/attempt_06.h"
#include "../attempts/attempt_07/attempt_07.h"

// A slice of a literal that a constant table can hold.
#define REGISTRY_SLICE(text) {(const u8 *)(text), (u32)(sizeof(text) - 1)}

const StringSlice attempt_threads_words[ATTEMPT_THREADS_COUNT] = {
    REGISTRY_SLICE("one"),
    REGISTRY_SLICE("all"),
};

const StringSlice attempt_reading_words[ATTEMPT_READING_COUNT] = {
    REGISTRY_SLICE("in_place"),
    REGISTRY_SLICE("by_offset"),
    REGISTRY_SLICE("at_run_time"),
};

static const AttemptShape ATTEMPT_SHAPES_ONE_THREAD[] = {
    {"as the tool runs", 0, 0, 0, 0, READING_WAY_CHOSEN},
};

// As the tool runs it, and with chunks so small that inputs of a few lines
// cross many chunk boundaries, on one thread and on more threads than most
// inputs have lines. Each chunk costs a claim, a look for its first line
// start and a flush of the slots its lines touched, so chunks of a few bytes
// take inputs of megabytes a long time.
static const AttemptShape ATTEMPT_03_SHAPES[] = {
    {"as the tool runs", 0, 0, 0, 0, READING_WAY_CHOSEN},
    {"one thread, 7-byte chunks", 1, 7, 0, 1ull << 20, READING_WAY_CHOSEN},
    {"3 threads, 1-byte chunks", 3, 1, 0, 1ull << 20, READING_WAY_CHOSEN},
    {"8 threads, 64-byte chunks", 8, 64, 0, 2ull << 20, READING_WAY_CHOSEN},
    {"5 threads, 4 KiB chunks", 5, 4096, 0, 0, READING_WAY_CHOSEN},
};

// One thread whatever the shape: pieces and buffers so small that inputs of a
// few lines cross many of their edges (the smallest buffer holds a line or
// two that the fast way takes), and buffers large enough for the kernel's
// three cursors in pieces of a few of them.
static const AttemptShape ATTEMPT_04_SHAPES[] = {
    {"as the tool runs", 0, 0, 0, 0, READING_WAY_CHOSEN},
    {"7-byte pieces, the smallest buffers", 0, 7, 1, 1ull << 20, READING_WAY_CHOSEN},
    {"4 KiB pieces, 200-byte buffers", 0, 4096, 200, 0, READING_WAY_CHOSEN},
    {"the tool's pieces, 1 KiB buffers", 0, 0, 1024, 0, READING_WAY_CHOSEN},
    {"64 KiB pieces, 16 KiB buffers", 0, 64 << 10, 16 << 10, 0, READING_WAY_CHOSEN},
};

// Attempt 03's small chunks on several threads, with buffers as small as
// Attempt 04's.
static const AttemptShape ATTEMPT_05_SHAPES[] = {
    {"as the tool runs", 0, 0, 0, 0, READING_WAY_CHOSEN},
    {"3 threads, 1-byte chunks, the smallest buffers", 3, 1, 1, 1ull << 20, READING_WAY_CHOSEN},
    {"8 threads, 64-byte chunks, 160-byte buffers", 8, 64, 160, 2ull << 20, READING_WAY_CHOSEN},
    {"5 threads, 4 KiB chunks, 1000-byte buffers", 5, 4096, 1000, 0, READING_WAY_CHOSEN},
    {"4 threads, 48 KiB chunks, 13 KiB buffers", 4, 48 << 10, 13 << 10, 0, READING_WAY_CHOSEN},
};

// Attempt 04's shapes, each way: chosen as it runs (with pieces of four
// buffers timed, so that small buffers cross the switch from the trial to the
// way kept within a few KiB), and each way forced.
static const AttemptShape ATTEMPT_06_SHAPES[] = {
    {"as the tool runs", 0, 0, 0, 0, READING_WAY_CHOSEN},
    {"7-byte pieces, the smallest buffers, chosen", 0, 7, 1, 1ull << 20, READING_WAY_CHOSEN},
    {"4 KiB pieces, 200-byte buffers, chosen", 0, 4096, 200, 0, READING_WAY_CHOSEN},
    {"4 KiB pieces, 200-byte buffers, in place", 0, 4096, 200, 0, READING_WAY_IN_PLACE},
    {"the tool's pieces, 1 KiB buffers, by offset", 0, 0, 1024, 0, READING_WAY_BY_OFFSET},
    {"the tool's pieces, in place", 0, 0, 0, 0, READING_WAY_IN_PLACE},
    {"64 KiB pieces, 16 KiB buffers, chosen", 0, 64 << 10, 16 << 10, 0, READING_WAY_CHOSEN},
};

// Attempt 05's shapes, each way, as Attempt 06's are Attempt 04's.
static const AttemptShape ATTEMPT_07_SHAPES[] = {
    {"as the tool runs", 0, 0, 0, 0, READING_WAY_CHOSEN},
    {"3 threads, 1-byte chunks, the smallest buffers, chosen", 3, 1, 1, 1ull << 20, READING_WAY_CHOSEN},
    {"8 threads, 64-byte chunks, 160-byte buffers, in place", 8, 64, 160, 2ull << 20, READING_WAY_IN_PLACE},
    {"5 threads, 4 KiB chunks, 1000-byte buffers, by offset", 5, 4096, 1000, 0, READING_WAY_BY_OFFSET},
    {"5 threads, 4 KiB chunks, 200-byte buffers, chosen", 5, 4096, 200, 0, READING_WAY_CHOSEN},
    {"4 threads, 48 KiB chunks, 13 KiB buffers, chosen", 4, 48 << 10, 13 << 10, 0, READING_WAY_CHOSEN},
    {"the tool's workers and chunks, in place", 0, 0, 0, 0, READING_WAY_IN_PLACE},
    {"the tool's workers and chunks, by offset", 0, 0, 0, 0, READING_WAY_BY_OFFSET},
};

// Two design lines start from Attempt 02: on one thread (Attempt 04, then
// 06) and on every processor (Attempt 03, then 05, then 07); each attempt is
// set against the one before it on its line, and the first of each line
// against Attempt 02, which is set against the reference.
const Attempt attempt_registry[] = {
    {REGISTRY_SLICE("Attempt 01"), &attempt_01_work, ATTEMPT_THREADS_ONE, ATTEMPT_MEASURED_AGAINST_NONE,
     ATTEMPT_READING_IN_PLACE, true, false, ATTEMPT_SHAPES_ONE_THREAD, ARRAY_COUNT(ATTEMPT_SHAPES_ONE_THREAD)},
    {REGISTRY_SLICE("Attempt 02"), &attempt_02_work, ATTEMPT_THREADS_ONE, 0, ATTEMPT_READING_IN_PLACE, true, true,
     ATTEMPT_SHAPES_ONE_THREAD, ARRAY_COUNT(ATTEMPT_SHAPES_ONE_THREAD)},
    // Its exact sums print Attempt 01's means but are other doubles.
    {REGISTRY_SLICE("Attempt 03"), &attempt_03_work, ATTEMPT_THREADS_ALL, 1, ATTEMPT_READING_IN_PLACE, false, true,
     ATTEMPT_03_SHAPES, ARRAY_COUNT(ATTEMPT_03_SHAPES)},
    {REGISTRY_SLICE("Attempt 04"), &attempt_04_work, ATTEMPT_THREADS_ONE, 1, ATTEMPT_READING_BY_OFFSET, false, true,
     ATTEMPT_04_SHAPES, ARRAY_COUNT(ATTEMPT_04_SHAPES)},
    {REGISTRY_SLICE("Attempt 05"), &attempt_05_work, ATTEMPT_THREADS_ALL, 2, ATTEMPT_READING_BY_OFFSET, false, true,
     ATTEMPT_05_SHAPES, ARRAY_COUNT(ATTEMPT_05_SHAPES)},
    {REGISTRY_SLICE("Attempt 06"), &attempt_06_work, ATTEMPT_THREADS_ONE, 3, ATTEMPT_READING_AT_RUN_TIME, false, true,
     ATTEMPT_06_SHAPES, ARRAY_COUNT(ATTEMPT_06_SHAPES)},
    {REGISTRY_SLICE("Attempt 07"), &attempt_07_work, ATTEMPT_THREADS_ALL, 4, ATTEMPT_READING_AT_RUN_TIME, false, true,
     ATTEMPT_07_SHAPES, ARRAY_COUNT(ATTEMPT_07_SHAPES)},
};

const u32 attempt_registry_size = ARRAY_COUNT(attempt_registry);

static_assert(ARRAY_COUNT(attempt_registry) <= ATTEMPT_REGISTRY_CAPACITY, "raise ATTEMPT_REGISTRY_CAPACITY");
