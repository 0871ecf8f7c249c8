// stationbench_chunk_kernel_bench [FILE [ROUNDS]]
//
// Attempt 03's chunk kernels on bytes already in memory: FILE (default
// measurements.txt here) is read into memory once, then the kernel of each
// level that this processor supports folds it ROUNDS times (default 5), chunk
// after chunk as one worker of Attempt 03 does, into a fresh table. No mapping,
// no page faults and no threads: the figures are the kernels' own per-line cost
// on one processor.
// Prints the best round of each kernel in ns per line and GB/s, and whether
// every kernel's merged stations agree with the first kernel's.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "attempts/attempt_03/attempt_03.h"
#include "attempts/attempt_03/chunk_kernel.h"
#include "attempts/attempt_03/chunk_merge.h"
#include "bench_file.h"
#include "bench_process.h"

static double bench_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// The merged stations' counts, sums, minima and maxima in slot order, folded
// into one number per kernel, so that a kernel that goes wrong shows.
static double bench_checksum(Arena *arena, const ChunkTable *table, u64 *lines) {
    StationMap result = station_map_create(arena);
    chunk_merge(arena, table, 1, &result);
    double checksum = 0;
    *lines = 0;
    for (u32 index = 0; index < result.capacity; index += 1) {
        const StationStats *stats = &result.slots[index];
        checksum = checksum * 1.000001 + stats->sum + stats->min * 3 + stats->max * 7 + (double)stats->count;
        *lines += stats->count;
    }
    return checksum;
}

int main(int argc, char **argv) {
    const char *name = argc > 1 ? argv[1] : "measurements.txt";
    int rounds = argc > 2 ? atoi(argv[2]) : 5;
    Arena *arena = bench_process_start(argc, argv);
    u64 size = 0;
    u8 *bytes = bench_read_file(name, &size);
    if (!bytes) return 1;
    printf("file %s: %llu bytes, in memory; one thread, chunks of %llu bytes\n", name, (unsigned long long)size,
           (unsigned long long)ATTEMPT_03_CHUNK_BYTES);
    double first_checksum = 0;
    bool agree = true;
    for (u32 k = 0; k < KERNEL_LEVEL_COUNT; k += 1) {
        const KernelLevel *level = &KERNEL_LEVELS[k];
        if (!kernel_level_supported(k)) {
            printf("%-9s not supported by this processor\n", level->name);
            continue;
        }
        double best = 1e30;
        double checksum = 0;
        u64 lines = 0;
        for (int round = 0; round < rounds; round += 1) {
            u64 position = arena_position(arena);
            ChunkTable table = chunk_table_create(arena);
            chunk_table_clear(&table);
            double start = bench_now();
            for (u64 begin = 0; begin < size; begin += ATTEMPT_03_CHUNK_BYTES) {
                u64 end = begin + ATTEMPT_03_CHUNK_BYTES < size ? begin + ATTEMPT_03_CHUNK_BYTES : size;
                CHUNK_KERNELS[k](&table, bytes, size, begin, end);
                chunk_table_flush(&table);
            }
            double seconds = bench_now() - start;
            if (seconds < best) best = seconds;
            checksum = bench_checksum(arena, &table, &lines);
            arena_pop_to(arena, position);
        }
        if (first_checksum == 0) first_checksum = checksum;
        agree = agree && checksum == first_checksum;
        printf("%-9s best of %d: %.3f s, %.2f ns/line, %.2f GB/s (%llu lines)\n", level->name, rounds, best,
               best * 1e9 / (double)lines, (double)size / best / 1e9, (unsigned long long)lines);
    }
    printf("kernels agree: %s\n", agree ? "yes" : "NO");
    return 0;
}
