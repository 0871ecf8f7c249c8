/*
 * Captures the result line of the first attempt in a table as the reference, then runs the others
 * in turn, compares each line with it and prints a verdict.
 */
#include "verify_command.h"

#include "../platform/console.h"
#include "../platform/exit_codes.h"
#include "result_line_compare.h"

u32 run_verify(Arena *arena, FileName file) {
    return verify_attempts(arena, attempt_registry, attempt_registry_size, file);
}

// Needs at least one row, as row 0 is read before the loop; with just that row it returns 0.
u32 verify_attempts(Arena *arena, const Attempt *attempts, u32 attempt_count, FileName file) {
    // Attempt 01's line stays, with its tables, below every later run, each of
    // which is popped once judged.
    ResultLineText *reference = attempt_frame_capture(arena, attempts[0].work, file);
    u32 exit_code = 0;
    for (u32 index = 1; index < attempt_count; index += 1) {
        ArenaScratch run = arena_scratch_begin(arena);
        ResultLineText *line = attempt_frame_capture(arena, attempts[index].work, file);
        ResultLineDifference difference = result_line_compare(reference, line);
        console_write(result_line_verdict(arena, attempts[index].label, &difference));
        // Never reset by a later match, and the loop goes on, so each attempt still gets its
        // verdict.
        if (difference.kind != RESULT_LINES_EQUAL) exit_code = EXIT_RESULTS_DIFFER;
        arena_scratch_end(run);
    }
    return exit_code;
}
