// The generate command: measurements.txt, one line per draw of the generator.
// Here the line loop of one thread, gathering lines in one buffer and writing
// whole buffers at a time; generate_workers.h spreads it over all processors.
#pragma once

#include "../memory/arena.h"
#include "../platform/console.h"
#include "../platform/platform.h"
#include "generator.h"
#include "station_table.h"

// Only a build for the tests sets it, to make short files with the whole command.
#ifndef STATIONBENCH_GENERATE_LINE_COUNT
#define STATIONBENCH_GENERATE_LINE_COUNT 1000000000
#endif

enum : u64 {
    GENERATE_LINE_COUNT = STATIONBENCH_GENERATE_LINE_COUNT,
    GENERATE_BUFFER_SIZE = 131072,
    // Progress every 100,000 lines up to this index, every 1,000,000 after it.
    GENERATE_PROGRESS_FINE_LIMIT = 1000000,
    GENERATE_PROGRESS_FINE_STEP = 100000,
    GENERATE_PROGRESS_COARSE_STEP = 1000000,
};

// Half the band around a station's mean, and the scale that spreads a full
// 64-bit draw over the whole ten-degree band: 10 × 2^-64.
constexpr f64 GENERATE_BAND_OFFSET = 5.0;
constexpr f64 GENERATE_DRAW_SCALE = 0x5p-63;

// Lines waiting for the file.
struct GenerateOutput {
    PlatformHandle file;
    u8 *buffer;  // GENERATE_BUFFER_SIZE bytes
    u64 used;
};

// The temperature for a draw: the draw's share of the band, then the band's
// lower end, rounded separately (the build forbids contracting them into one
// multiply-add, which would change the last bit).
static inline f64 generate_temperature(u64 draw, f64 mean) {
    f64 share = (f64)draw * GENERATE_DRAW_SCALE;
    return share + (mean - GENERATE_BAND_OFFSET);
}

// One line's station and temperature: two steps of the generator, the first
// picking the station, the second placing the value in its band.
struct GenerateDraw {
    const Station *station;
    f64 temperature;
};

static inline GenerateDraw generate_draw(u64 *state) {
    u64 station_draw = xorshift64_step(*state);
    u64 value_draw = xorshift64_step(station_draw);
    *state = value_draw;
    const Station *station = &station_table[station_draw % station_count];
    return GenerateDraw{station, generate_temperature(value_draw, station->mean)};
}

// "name;temperature\n" in the arena.
StringSlice generate_format_line(Arena *arena, GenerateDraw draw);

// The index of the progress line that follows the one at the given index.
static inline u64 generate_progress_next(u64 index) {
    return index < GENERATE_PROGRESS_FINE_LIMIT ? index + GENERATE_PROGRESS_FINE_STEP
                                                : index + GENERATE_PROGRESS_COARSE_STEP;
}

// Writes every byte, going on after short writes; a failed write ends the process
// with the system's error, and the partial file goes with it.
void generate_file_write(PlatformHandle file, const u8 *bytes, u32 count);

// The file that generate_file_write names in its fatal message; by default
// none.
extern FileName generate_written_file;

// Writes what the buffer holds, if anything, and empties it.
void generate_output_flush(GenerateOutput *output);

// Adds one line; when it does not fit, the full buffer goes to the file first,
// so a line is never split between two writes.
static inline void generate_output_append(GenerateOutput *output, StringSlice line) {
    if (GENERATE_BUFFER_SIZE - output->used < line.count) generate_output_flush(output);
    u8 *to = output->buffer + output->used;
    for (u32 i = 0; i < line.count; i += 1) to[i] = line.bytes[i];
    output->used += line.count;
}

// Formats the progress line for the line at the given index and writes it to
// the console; the caller pops the arena.
void generate_progress_write(Arena *arena, u64 index);

// Makes lines 0 to line_count - 1 from generator_state into the output, with
// the progress lines that fall among them. The caller flushes and closes
// afterwards.
void generate_lines(Arena *arena, GenerateOutput *output, u64 line_count);

// What generate writes: the file, its number of lines and the generator's
// first state, when one is given in place of the seed from start-up.
struct GenerateRequest {
    FileName file;
    u64 line_count;
    u32 state_given;
    u64 state;
};

// measurements.txt, GENERATE_LINE_COUNT lines, the seed from start-up.
GenerateRequest generate_request_default();

// The generate command: writes the file, as a whole replacement of the old one
// (replacement_file.h), and returns the exit code.
u32 run_generate(Arena *arena, const GenerateRequest *request);
