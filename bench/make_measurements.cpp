// stationbench_make_measurements LINES
//
// Writes LINES lines into measurements.txt in the current folder with the tool's
// own line loop, seeded as the tool seeds it: a smaller file of the same kind,
// for benchmarks that cannot wait for the full billion lines.
#include <stdio.h>
#include <stdlib.h>

#include "bench_process.h"
#include "generate/generate.h"
#include "generate/generator.h"
#include "generate/station_table.h"

int main(int argc, char **argv) {
    char *end = nullptr;
    unsigned long long line_count = argc == 2 ? strtoull(argv[1], &end, 10) : 0;
    if (argc != 2 || end == argv[1] || *end != '\0') {
        fprintf(stderr, "usage: stationbench_make_measurements LINES\n");
        return 2;
    }
    Arena *arena = bench_process_start(argc, argv);
    seed_generator();

    GenerateOutput output;
    output.buffer = (u8 *)arena_push(arena, GENERATE_BUFFER_SIZE);
    output.used = 0;
    output.file = platform_file_create((const char *)measurements_file_name.bytes);
    if (output.file == PLATFORM_INVALID_HANDLE) fatal_last_error();
    generate_lines(arena, &output, line_count);
    generate_output_flush(&output);
    platform_file_close(output.file);
    return 0;
}
