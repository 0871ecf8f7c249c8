/*
 * Runs one attempt from the registry on a file and prints how long its parts took. The index is
 * checked first, then the clock is calibrated and warmed up and the page cache prepared, and only
 * then does the attempt fill the timings that are printed last.
 */
#include "run_command.h"

#include "../memory/format.h"
#include "../platform/console.h"
#include "../platform/exit_codes.h"
#include "../timing/clock.h"
#include "attempt_registry.h"

// Takes raw counter stamps; end must not be before start, as the unsigned difference would wrap.
static void run_print_interval(Arena *arena, StringSlice label, u64 start, u64 end) {
    u64 ticks = end - start;
    f64 seconds = clock_seconds(ticks, tsc_frequency);
    f64 milliseconds = seconds * 1000.0;
    console_write(format_to_arena(arena, "%.*s - %_$.5llu ticks - %fs - %fms\n", (int)label.count,
                                  (const char *)label.bytes, (unsigned long long)ticks, seconds, milliseconds));
}

u32 run_attempt(Arena *arena, u32 attempt_index, FileName file, PageCacheMode page_cache) {
    AttemptTimings timings = {};
    if (attempt_index >= attempt_registry_size) {
        console_write(format_to_arena(arena, "Invalid Attempt index %lu - Valid attempts are from 0 to %lu\n",
                                      (unsigned long)attempt_index, (unsigned long)(attempt_registry_size - 1)));
        return EXIT_INVALID_ATTEMPT_INDEX;
    }
    console_write(format_to_arena(arena, "Running Attempt index %lu...\n", (unsigned long)attempt_index));
    // Sets the global that run_print_interval divides by, so it must come before any timing is
    // printed.
    tsc_frequency = calibrate_tsc(100);
    clock_warm_up();
    // Last step before the attempt, so calibration and warm-up cannot come between it and the run.
    page_cache_before_run(arena, page_cache, file, 0);
    attempt_frame_run(arena, &timings, 0, attempt_registry[attempt_index].work, file);
    run_print_timings(arena, &timings);
    return 0;
}

void run_print_timings(Arena *arena, const AttemptTimings *timings) {
    run_print_interval(arena, SLICE_LITERAL("Reading"), timings->parse_start, timings->parse_end);
    run_print_interval(arena, SLICE_LITERAL("Output"), timings->output_start, timings->output_end);
    run_print_interval(arena, SLICE_LITERAL("Overall"), timings->attempt_start, timings->attempt_end);
}
