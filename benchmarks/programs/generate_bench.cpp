// stationbench_generate_bench [LINES [ROUNDS]]
//
// Times the generate command's line loop per line, without the disk: the lines
// go to /dev/null and so do the progress lines. Beside it, in the same process
// and from the same seed, the bare work that the loop cannot avoid: the same
// draws and the two formatting passes per line (measure, then write), with no
// arena, no buffer and no progress. Rounds alternate between the two; the best
// round of each is printed, with the ratio. Single-threaded: one core.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <stb/stb_sprintf.h>

#include "bench_process.h"
#include "generate/generate.h"
#include "generate/generator.h"
#include "generate/station_table.h"

static double bench_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

static u64 bench_line_loop(Arena *arena, GenerateOutput *output, u64 seed, u64 line_count) {
    generator_state = seed;
    generate_lines(arena, output, line_count);
    return generator_state;
}

// Returns the bytes formatted, so the passes cannot be dropped.
static u64 bench_bare_passes(u64 seed, u64 line_count, u64 *state_after) {
    char text[64];
    u64 state = seed;
    u64 total = 0;
    for (u64 i = 0; i < line_count; i += 1) {
        GenerateDraw draw = generate_draw(&state);
        int name_count = (int)draw.station->name.count;
        const char *name = (const char *)draw.station->name.bytes;
        int length = stbsp_snprintf(nullptr, 0, "%.*s;%.1f\n", name_count, name, draw.temperature);
        stbsp_snprintf(text, length + 1, "%.*s;%.1f\n", name_count, name, draw.temperature);
        total += (u64)length + (u8)text[0];
    }
    *state_after = state;
    return total;
}

int main(int argc, char **argv) {
    u64 line_count = argc > 1 ? strtoull(argv[1], nullptr, 10) : 4000000;
    int rounds = argc > 2 ? atoi(argv[2]) : 5;
    if (line_count == 0 || rounds <= 0) {
        fprintf(stderr, "usage: stationbench_generate_bench [LINES [ROUNDS]]\n");
        return 2;
    }
    Arena *arena = bench_process_start(argc, argv);
    int null_file = open("/dev/null", O_WRONLY);
    if (null_file < 0) {
        perror("/dev/null");
        return 1;
    }
    console_output = (PlatformHandle)null_file;

    GenerateOutput output;
    output.file = (PlatformHandle)null_file;
    output.buffer = (u8 *)arena_push(arena, GENERATE_BUFFER_SIZE);
    output.used = 0;
    const u64 seed = 0x9E3779B97F4A7C15ull;
    u64 arena_start = arena_position(arena);

    double best_loop = 1e30;
    double best_bare = 1e30;
    u64 checksum = 0;
    for (int round = 0; round < rounds; round += 1) {
        double start = bench_now();
        u64 loop_state = bench_line_loop(arena, &output, seed, line_count);
        double loop_seconds = bench_now() - start;
        generate_output_flush(&output);

        u64 bare_state = 0;
        start = bench_now();
        checksum += bench_bare_passes(seed, line_count, &bare_state);
        double bare_seconds = bench_now() - start;

        if (loop_state != bare_state || arena_position(arena) != arena_start) {
            fprintf(stderr, "round %d: the two loops disagree or the arena grew\n", round);
            return 1;
        }
        if (loop_seconds < best_loop) best_loop = loop_seconds;
        if (bare_seconds < best_bare) best_bare = bare_seconds;
        printf("round %d: line loop %.1f ns/line, bare passes %.1f ns/line\n", round,
               loop_seconds * 1e9 / (double)line_count, bare_seconds * 1e9 / (double)line_count);
    }
    double loop_ns = best_loop * 1e9 / (double)line_count;
    double bare_ns = best_bare * 1e9 / (double)line_count;
    printf("lines per round: %llu, rounds: %d, threads: 1, seed %llu (checksum %llu)\n", (unsigned long long)line_count,
           rounds, (unsigned long long)seed, (unsigned long long)checksum);
    printf("best line loop:   %.1f ns/line\n", loop_ns);
    printf("best bare passes: %.1f ns/line\n", bare_ns);
    printf("loop / bare:      %.3f\n", loop_ns / bare_ns);
    return 0;
}
