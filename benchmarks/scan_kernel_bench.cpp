// stationbench_scan_kernel_bench [FILE [ROUNDS]]
//
// The in-order scan's kernels (Attempt 02, and Attempt 03's second reading) on
// bytes already in memory: FILE (default measurements.txt here) is read into
// memory once, then the kernel of each level that this processor supports
// scans it ROUNDS times (default 5) into a fresh station table. No mapping and no page faults: the figures are the kernels'
// own. Prints the best round of each kernel in ns per line and GB/s, and
// whether every kernel's stations and sums agree with the first kernel's.
// One thread.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "attempts/shared/scan_kernel.h"
#include "bench_file.h"
#include "bench_process.h"

static double bench_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// The stations' counts and sums in order of first appearance, folded into one
// number per kernel, so that a kernel that goes wrong shows.
static double bench_checksum(const StationIndex *index, u64 *lines) {
    double checksum = 0;
    *lines = 0;
    for (u32 order = 0; order < index->station_count; order += 1) {
        const StationIndexSlot *slot = &index->slots[index->first_seen[order]];
        checksum = checksum * 1.000001 + slot->sum + slot->min * 3 - slot->negated_max * 7;
        *lines += (u64)slot->count;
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
    printf("file %s: %llu bytes, in memory; one thread\n", name, (unsigned long long)size);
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
            StationIndex *index = station_index_create(arena);
            double start = bench_now();
            SCAN_KERNELS[k](index, bytes, size, 0, size);
            double seconds = bench_now() - start;
            if (seconds < best) best = seconds;
            checksum = bench_checksum(index, &lines);
            arena_pop_to(arena, position);
        }
        if (k == 0 || first_checksum == 0) first_checksum = checksum;
        agree = agree && checksum == first_checksum;
        printf("%-9s best of %d: %.3f s, %.2f ns/line, %.2f GB/s (%llu lines)\n", level->name, rounds, best,
               best * 1e9 / (double)lines, (double)size / best / 1e9, (unsigned long long)lines);
    }
    printf("kernels agree: %s\n", agree ? "yes" : "NO");
    return 0;
}
