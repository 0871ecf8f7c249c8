/*
 * Holds the single-threaded line loop and the helpers that format, buffer and write its lines.
 * Each draw becomes text in the arena, is copied to the output buffer, and reaches the file when
 * the buffer is flushed.
 */
#include "generate_lines.h"

#include "../memory/format.h"

FileName generate_written_file;

void generate_file_write(PlatformHandle file, const u8 *bytes, u32 count) {
    fatal_file_write_all(file, generate_written_file, bytes, count);
}

void generate_output_flush(GenerateOutput *output) {
    if (output->used == 0) return;
    generate_file_write(output->file, output->buffer, (u32)output->used);
    output->used = 0;
}

StringSlice generate_format_line(Arena *arena, GenerateDraw draw) {
    return format_to_arena(arena, "%.*s;%.1f\n", (int)draw.station->name.count,
                           (const char *)draw.station->name.bytes, draw.temperature);
}

void generate_progress_write(Arena *arena, u64 index) {
    console_write(format_to_arena(arena, "Written %_$.2llu lines of measurements.\n", (unsigned long long)index));
}

void generate_lines(Arena *arena, GenerateOutput *output, u64 line_count) {
    // Works on a local copy, stored back after the loop, so a later call continues the same
    // sequence.
    u64 state = generator_state;
    u64 progress_index = 0;
    for (u64 i = 0; i < line_count; i += 1) {
        GenerateDraw draw = generate_draw(&state);
        u64 position = arena_position(arena);
        generate_output_append(output, generate_format_line(arena, draw));
        if (i == progress_index) {
            generate_progress_write(arena, i);
            progress_index = generate_progress_next(i);
        }
        // Safe to drop here, as the append has already copied the line's bytes.
        arena_pop_to(arena, position);
    }
    generator_state = state;
}
