/*
 * Runs an attempt's prepare and aggregate steps on a fresh result table, either timed on a mapped
 * file with the result line written, or untimed on bytes already in memory.
 */
#include "attempt_frame.h"

#include "../../timing/clock.h"
#include "result_line.h"

void attempt_frame_run(Arena *arena, AttemptTimings *timings, u32 silent, const AttemptWork *work, FileName file_name) {
    AttemptOptions options = {};
    AttemptReport report = {};
    timings->attempt_start = clock_start_stamp();
    StationMap map = station_map_create(arena);
    void *prepared = work->prepare ? work->prepare(arena, &options) : 0;
    // Opening and mapping the file count towards the parse interval; the table and the set-up fall
    // before it.
    timings->parse_start = clock_start_stamp();
    MappedFile file = mapped_file_open(file_name);
    work->aggregate(arena, prepared, &map, &file, &report);
    timings->parse_end = clock_end_stamp();
    timings->output_start = clock_start_stamp();
    // Names point into the view, so the output comes before the unmapping.
    result_line_write(arena, &map, silent);
    timings->output_end = clock_end_stamp();
    mapped_file_close(&file);
    timings->attempt_end = clock_end_stamp();
}

StationMap attempt_work_aggregate(Arena *arena, const AttemptWork *work, const u8 *view, u64 size,
                                  const AttemptOptions *options, AttemptReport *report) {
    StationMap map = station_map_create(arena);
    void *prepared = work->prepare ? work->prepare(arena, options) : 0;
    // The handles stay zero, as nothing is opened here, and this file never goes to
    // mapped_file_close.
    MappedFile file = {};
    file.view = view;
    file.size = size;
    *report = {};
    work->aggregate(arena, prepared, &map, &file, report);
    // Names in the map can point into view, so those bytes must outlive it.
    return map;
}
