// generate's lines made on every processor: worker threads make chunks of
// lines, each from the state that the generator reaches at the chunk's first
// line, in their own arena and buffer, and the calling thread writes the
// chunks in line order with the progress lines that they complete. The file
// is the one that the line loop of one thread writes from the same state.
#pragma once

#include "generate_lines.h"

enum : u64 {
    GENERATE_CHUNK_LINES = 32768,
    // Chunks in memory at once, per worker: one in the making, and room for the
    // workers to go on while the writes lag behind.
    GENERATE_SLOTS_PER_WORKER = 4,
    // A station name of at most 26 bytes, ";", a temperature text of at most
    // 5 bytes and "\n".
    GENERATE_LINE_MAX = 33,
    GENERATE_WORKER_STACK_SIZE = 256 * 1024,
    GENERATE_WORKER_ARENA_SIZE = 64 * 1024,
};

struct GenerateWorkers;

// One slot: the memory of one chunk of lines on its way to the file, used by
// the chunks slot_count apart in turn.
struct GenerateSlot {
    GenerateWorkers *workers;
    u64 index;
    u64 first_line;
    u64 line_count;
    Arena *arena;  // the worker's own, for the text of one line at a time
    u8 *buffer;    // room for chunk_lines lines of GENERATE_LINE_MAX bytes
    u64 used;
    PlatformHandle thread;
    // A chunk starts when two things have happened, in either order: the
    // chunk worker_count before it is made (its processor is free), and the
    // chunk that used the slot before it is written (its memory is free).
    // Each counts here; the second starts it.
    u32 arrivals;
};

// Memory for slot_count chunks, sized once whatever the line count.
// chunk_lines × GENERATE_LINE_MAX must stay below 4 GiB, the largest write.
struct GenerateWorkers {
    u32 worker_count;  // chunks in the making at once
    u32 slot_count;    // at least worker_count
    u64 chunk_lines;
    Xorshift64Jump *jump;
    GenerateSlot *slots;  // slot_count
    // The run in progress.
    u64 start_state;  // generator_state before line 0 of the file
    u64 line_count;
    u64 chunk_count;
};

GenerateWorkers generate_workers_create(Arena *arena, u32 worker_count, u64 chunk_lines, u32 slot_count);

// Writes lines 0 to line_count - 1 from generator_state to the file, every
// one, and prints each progress line once the lines up to it are written.
// generator_state ends as the line loop leaves it.
void generate_lines_parallel(Arena *arena, GenerateWorkers *workers, PlatformHandle file, u64 line_count);
