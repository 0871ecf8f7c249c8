// The frame that every attempt runs in: the six stamps at fixed points, the
// 512-slot result table, the mapped input file and the result line. What an
// attempt does of its own is its AttemptWork.
#pragma once

#include "../../memory/arena.h"
#include "attempt_timings.h"
#include "../simd/kernel_level.h"
#include "mapped_file.h"
#include "result_line.h"
#include "station_map.h"

// How an attempt that can read the file either way gets at its bytes: the
// way it finds faster as it runs, unless a test forces one.
enum ReadingWay : u32 {
    READING_WAY_CHOSEN,     // each worker times both ways on its first pieces and keeps the faster
    READING_WAY_IN_PLACE,   // through the mapping, its pages dropped after use
    READING_WAY_BY_OFFSET,  // copied by offset into a buffer of the reader's own
    READING_WAY_COUNT,
};

// How an attempt is to run. The tool runs every attempt with all of it zero,
// which leaves each choice to the attempt; tests set what they want to see
// run. An attempt reads what applies to it.
struct AttemptOptions {
    const KernelLevel *kernel_level;  // an entry of KERNEL_LEVELS; null: the one chosen for this processor
    u32 workers;                      // threads; 0: one per processor
    u64 chunk_bytes;                  // of the file per claim; 0: the attempt's own size
    u64 buffer_bytes;                 // of a buffer that pieces of the file are read into; 0: the attempt's own
    ReadingWay reading_way;           // for an attempt that chooses one; READING_WAY_CHOSEN: its own choice
};

// Why an attempt that reads the file out of order read it again in order,
// as bits of AttemptReport.read_in_order_again.
enum : u32 {
    // A table of its own could not hold the file's names.
    ATTEMPT_READ_AGAIN_TABLE_FULL = 1u << 0,
    // Some station's printed mean could not be told from its exact sum: it
    // takes the sum added in file order.
    ATTEMPT_READ_AGAIN_MEAN_UNCERTAIN = 1u << 1,
};

// What ran, for tests.
struct AttemptReport {
    u32 kernel_levels_ran;    // a bit (1 << level) for each kernel level that scanned; 0 without kernels
    u32 read_in_order_again;  // ATTEMPT_READ_AGAIN_ bits; 0 when the file was read once
    // Threads that read the file, the calling thread among them; set only by
    // an attempt that starts threads.
    u32 threads_ran;
    // Of an attempt that chooses how to read: a bit (1 << way, READING_WAY_)
    // for each way that read bytes of the file, and for each way that a worker
    // kept for the rest of its claims once it had timed both, or was forced
    // to. 0 for the others.
    u32 reading_ways_read;
    u32 reading_ways_kept;
};

struct AttemptWork {
    // Set-up outside the reading interval, after the result table is made; it
    // returns the attempt's own state. Null when there is none.
    void *(*prepare)(Arena *arena, const AttemptOptions *options);
    // Folds every complete line of the mapped file into the result table, each
    // station in the slot where Attempt 01 would have it. Failures end the process.
    void (*aggregate)(Arena *arena, void *prepared, StationMap *result, MappedFile *file, AttemptReport *report);
};

// Runs the work on the file as the tool runs it and writes the result line
// unless silent is 1.
void attempt_frame_run(Arena *arena, AttemptTimings *timings, u32 silent, const AttemptWork *work, FileName file);

// The same run, with the result line kept in the arena instead of written
// (result_line_capture), where it stays with the attempt's tables.
ResultLineText *attempt_frame_capture(Arena *arena, const AttemptWork *work, FileName file);

// The work on bytes that are already in memory, without stamps or output: set-up
// and aggregation into a fresh result table, which stays in the arena.
StationMap attempt_work_aggregate(Arena *arena, const AttemptWork *work, const u8 *view, u64 size,
                                  const AttemptOptions *options, AttemptReport *report);
