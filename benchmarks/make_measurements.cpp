// stationbench_make_measurements LINES [STATE]
//
// Writes LINES lines into measurements.txt in the current folder as the tool's
// generate command writes them: on every processor of the affinity mask, or
// with the line loop alone when that holds one (taskset -c 0 ...). The
// generator starts from STATE (decimal, or hexadecimal after 0x) when given,
// so that a file can be made again from its state and compared; otherwise it
// is seeded as the tool seeds it.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include "bench_process.h"
#include "generate/generate_plan.h"
#include "generate/generator.h"
#include "generate/station_table.h"

static bool make_measurements_number(const char *text, unsigned long long *value) {
    char *end = nullptr;
    errno = 0;
    *value = strtoull(text, &end, 0);
    return end != text && *end == '\0' && errno == 0 && text[0] != '-';
}

int main(int argc, char **argv) {
    unsigned long long line_count = 0;
    unsigned long long state = 0;
    bool usable = (argc == 2 || argc == 3) && make_measurements_number(argv[1], &line_count) &&
                  (argc == 2 || make_measurements_number(argv[2], &state));
    if (!usable) {
        fprintf(stderr, "usage: stationbench_make_measurements LINES [STATE]\n");
        return 2;
    }
    Arena *arena = bench_process_start(argc, argv);
    seed_generator();
    if (argc == 3) generator_state = state;

    GeneratePlan plan = generate_plan_make(arena, platform_processor_count());
    PlatformHandle file = platform_file_create((const char *)measurements_file_name.bytes);
    if (file == PLATFORM_INVALID_HANDLE) fatal_last_error();
    generate_plan_run(arena, &plan, file, line_count);
    platform_file_close(file);
    return 0;
}
