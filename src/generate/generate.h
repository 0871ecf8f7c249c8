// The generate command: measurements.txt, one line per draw of the generator,
// made on one thread or on every processor as the plan (generate_plan.h)
// says, under a partial name until the last line is written
// (replacement_file.h).
#pragma once

#include "../memory/arena.h"
#include "../platform/console.h"

// Only a build for the tests sets it, to make short files with the whole command.
#ifndef STATIONBENCH_GENERATE_LINE_COUNT
#define STATIONBENCH_GENERATE_LINE_COUNT 1000000000
#endif

enum : u64 { GENERATE_LINE_COUNT = STATIONBENCH_GENERATE_LINE_COUNT };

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
