// The kernel benches' loop: a kernel family timed at every kernel level this
// processor supports, the best of a number of rounds each, with a checksum of
// what each round made, so that a level that goes wrong shows.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "attempts/simd/kernel_level.h"
#include "bench_file.h"
#include "bench_process.h"

struct BenchRound {
    double seconds;   // the kernel's own time, set-up left out
    double checksum;  // of the stations it made
    u64 lines;        // that it folded
};

// One round at a level over the file's bytes, on a fresh table from the arena.
typedef BenchRound BenchKernelRound(Arena *arena, const u8 *bytes, u64 size, u32 level);

static inline double bench_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// Prints the best round of each level in ns per line and GB/s, and whether
// every level's checksum agrees with the first level's. Each round gives its
// memory back.
static inline void bench_kernel_levels(Arena *arena, const u8 *bytes, u64 size, int rounds, BenchKernelRound *round,
                                       const char *only_level) {
    double first_checksum = 0;
    bool agree = true;
    for (u32 level = 0; level < KERNEL_LEVEL_COUNT; level += 1) {
        const char *name = KERNEL_LEVELS[level].name;
        if (only_level && strcmp(only_level, name) != 0) continue;
        if (!kernel_level_supported(level)) {
            printf("%-9s not supported by this processor\n", name);
            continue;
        }
        double best = 1e30;
        BenchRound last = {};
        for (int r = 0; r < rounds; r += 1) {
            ArenaScratch scratch = arena_scratch_begin(arena);
            last = round(arena, bytes, size, level);
            arena_scratch_end(scratch);
            if (last.seconds < best) best = last.seconds;
        }
        if (first_checksum == 0) first_checksum = last.checksum;
        agree = agree && last.checksum == first_checksum;
        printf("%-9s best of %d: %.6f s, %.2f ns/line, %.2f GB/s (%llu lines)\n", name, rounds, best,
               best * 1e9 / (double)last.lines, (double)size / best / 1e9, (unsigned long long)last.lines);
    }
    printf("kernels agree: %s\n", agree ? "yes" : "NO");
}

// One way of a kernel bench: what is timed (`how`) and a round of it.
struct BenchKernelWay {
    const char *how;
    BenchKernelRound *round;
};

// A kernel bench's program: FILE and ROUNDS from the command line
// (measurements.txt here and 5 when left out), the file read into memory, then
// for each way a line that says what is timed and every level. A LEVEL after
// them (a kernel level's name) times that level alone, and a WAY after it (its
// number, from 1) that way alone: what an instruction count under callgrind
// needs, which would otherwise count every way and level in one run.
static inline int bench_kernel_main_ways(int argc, char **argv, const BenchKernelWay *ways, u32 way_count) {
    const char *name = argc > 1 ? argv[1] : "measurements.txt";
    int rounds = argc > 2 ? atoi(argv[2]) : 5;
    const char *only_level = argc > 3 ? argv[3] : nullptr;
    u32 only_way = argc > 4 ? (u32)atoi(argv[4]) : 0;
    Arena *arena = bench_process_start(argc, argv);
    u64 size = 0;
    u8 *bytes = bench_read_file(name, &size);
    if (!bytes) return 1;
    for (u32 way = 0; way < way_count; way += 1) {
        if (only_way != 0 && only_way != way + 1) continue;
        printf("file %s: %llu bytes, in memory; %s\n", name, (unsigned long long)size, ways[way].how);
        bench_kernel_levels(arena, bytes, size, rounds, ways[way].round, only_level);
    }
    return 0;
}

static inline int bench_kernel_main(int argc, char **argv, const char *how, BenchKernelRound *round) {
    const BenchKernelWay way = {how, round};
    return bench_kernel_main_ways(argc, argv, &way, 1);
}
