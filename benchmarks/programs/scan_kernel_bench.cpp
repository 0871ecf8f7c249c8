// stationbench_scan_kernel_bench [FILE [ROUNDS [LEVEL]]]
//
// The in-order scan's kernels (Attempt 02, and Attempt 03's second reading) on
// bytes already in memory: FILE (default measurements.txt here) is read into
// memory once, then the kernel of each level that this processor supports
// scans it ROUNDS times (default 5) into a fresh station table. No mapping and
// no page faults: the figures are the kernels' own. Prints the best round of
// each kernel in ns per line and GB/s, and whether every kernel's stations and
// sums agree with the first kernel's. One thread.
#include "attempts/kernels/kernel_sets.h"
#include "bench_kernel_levels.h"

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

static BenchRound scan_bench_round(Arena *arena, const u8 *bytes, u64 size, u32 level) {
    StationIndex *index = station_index_create(arena);
    BenchRound round;
    double start = bench_now();
    KERNEL_SETS[level]->scan(index, bytes, size, 0, size);
    round.seconds = bench_now() - start;
    round.checksum = bench_checksum(index, &round.lines);
    return round;
}

int main(int argc, char **argv) { return bench_kernel_main(argc, argv, "one thread", scan_bench_round); }
