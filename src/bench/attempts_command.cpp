/*
 * Turns the attempt registry into tab-separated text on the console, building each row in arena
 * memory that is given back before the next.
 */
#include "attempts_command.h"

#include "../memory/format.h"
#include "../platform/console.h"
#include "attempt_registry.h"

u32 run_attempts_list(Arena *arena) {
    console_write(SLICE_LITERAL("index\tlabel\tthreads\tmeasured_against\treading\n"));
    for (u32 index = 0; index < attempt_registry_size; index += 1) {
        const Attempt *attempt = &attempt_registry[index];
        // Holds both the text of measured_against and the finished row, so it may end only after
        // the row is written.
        ArenaScratch scratch = arena_scratch_begin(arena);
        StringSlice against = attempt->measured_against == ATTEMPT_MEASURED_AGAINST_NONE
                                  ? SLICE_LITERAL("-")
                                  : format_to_arena(arena, "%lu", (unsigned long)attempt->measured_against);
        StringSlice threads = attempt_threads_words[attempt->threads];
        StringSlice reading = attempt_reading_words[attempt->reading];
        // Each slice goes in as its count and then its pointer, as %.*s takes them; index 3 gives
        // 3, Attempt 04, one, 1, by_offset.
        console_write(format_to_arena(arena, "%lu\t%.*s\t%.*s\t%.*s\t%.*s\n", (unsigned long)index,
                                      (int)attempt->label.count, (const char *)attempt->label.bytes,
                                      (int)threads.count, (const char *)threads.bytes, (int)against.count,
                                      (const char *)against.bytes, (int)reading.count, (const char *)reading.bytes));
        arena_scratch_end(scratch);
    }
    return 0;
}
