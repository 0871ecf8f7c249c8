/*
 * Runs an attempt's prepare and aggregate callbacks between clock stamps, then hands the filled
 * station table to an output callback. Writing and capturing share that path and differ only in
 * the callback and its context pointer, while attempt_work_aggregate does without file, stamps and
 * output. Nothing is popped from the arena here, so the tables stay until the caller pops them.
 */
#include "attempt_frame.h"

#include "../../timing/clock.h"

// What the frame does with the result table while the file is still mapped.
typedef void AttemptFrameOutput(Arena *arena, const StationMap *map, void *context);

static void attempt_frame_run_with(Arena *arena, AttemptTimings *timings, const AttemptWork *work, FileName file_name,
                                   AttemptFrameOutput *output, void *context) {
    // The report is filled by the work and then dropped; only attempt_work_aggregate hands one
    // back.
    AttemptOptions options = {};
    AttemptReport report = {};
    timings->attempt_start = clock_start_stamp();
    StationMap map = station_map_create(arena);
    void *prepared = work->prepare ? work->prepare(arena, &options) : 0;
    timings->parse_start = clock_start_stamp();
    // Opening and mapping count towards the parse interval, whereas prepare counts only towards
    // the whole attempt.
    MappedFile file = mapped_file_open(file_name);
    work->aggregate(arena, prepared, &map, &file, &report);
    timings->parse_end = clock_end_stamp();
    timings->output_start = clock_start_stamp();
    // Names point into the view, so the output comes before the unmapping.
    output(arena, &map, context);
    timings->output_end = clock_end_stamp();
    mapped_file_close(&file);
    timings->attempt_end = clock_end_stamp();
}

static void attempt_frame_write(Arena *arena, const StationMap *map, void *silent) {
    result_line_write(arena, map, *(const u32 *)silent);
}

// The address of the parameter stays valid because the output callback runs before this call
// returns.
void attempt_frame_run(Arena *arena, AttemptTimings *timings, u32 silent, const AttemptWork *work, FileName file) {
    attempt_frame_run_with(arena, timings, work, file, attempt_frame_write, &silent);
}

static void attempt_frame_keep(Arena *arena, const StationMap *map, void *line) {
    *(ResultLineText **)line = result_line_capture(arena, map);
}

ResultLineText *attempt_frame_capture(Arena *arena, const AttemptWork *work, FileName file) {
    AttemptTimings timings = {};
    ResultLineText *line = 0;
    attempt_frame_run_with(arena, &timings, work, file, attempt_frame_keep, &line);
    return line;
}

StationMap attempt_work_aggregate(Arena *arena, const AttemptWork *work, const u8 *view, u64 size,
                                  const AttemptOptions *options, AttemptReport *report) {
    StationMap map = station_map_create(arena);
    void *prepared = work->prepare ? work->prepare(arena, options) : 0;
    // No file: reads by offset copy from the view.
    MappedFile file = {};
    // To choose the copy, mapped_file_read tests the mapping, still 0 here, not this handle.
    file.file = PLATFORM_INVALID_HANDLE;
    file.view = view;
    file.size = size;
    *report = {};
    work->aggregate(arena, prepared, &map, &file, report);
    return map;
}
