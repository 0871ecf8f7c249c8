// The frame that every attempt runs in: the six stamps at fixed points, the
// 512-slot result table, the mapped input file and the result line. What an
// attempt does of its own is its AttemptWork.
#pragma once

#include "../../memory/arena.h"
#include "attempt_timings.h"
#include "mapped_file.h"
#include "station_map.h"

struct AttemptWork {
    // Set-up outside the reading interval, after the result table is made; it
    // returns the attempt's own state. Null when there is none.
    void *(*prepare)(Arena *arena);
    // Folds every complete line of the mapped file into the result table, each
    // station in the slot where Attempt 01 would have it. Failures end the process.
    void (*aggregate)(Arena *arena, void *prepared, StationMap *result, MappedFile *file);
};

// Runs the work on "measurements.txt" and writes the result line unless silent is 1.
void attempt_frame_run(Arena *arena, AttemptTimings *timings, u32 silent, const AttemptWork *work);

// The work on bytes that are already in memory, without stamps or output: set-up
// and aggregation into a fresh result table, which stays in the arena.
StationMap attempt_work_aggregate(Arena *arena, const AttemptWork *work, const u8 *view, u64 size);
