// stationbench_chunk_kernel_bench [FILE [ROUNDS [LEVEL]]]
//
// Attempt 03's chunk kernels on bytes already in memory: FILE (default
// measurements.txt here) is read into memory once, then the kernel of each
// level that this processor supports folds it ROUNDS times (default 5), chunk
// after chunk as one worker of Attempt 03 does, into a fresh table. No mapping,
// no page faults and no threads: the figures are the kernels' own per-line cost
// on one processor.
// Prints the best round of each kernel in ns per line and GB/s, and whether
// every kernel's stations agree with the first kernel's.
#include "attempts/attempt_03/attempt_03.h"
#include "attempts/kernels/kernel_sets.h"
#include "bench_chunk_checksum.h"
#include "bench_kernel_levels.h"

static BenchRound chunk_bench_round(Arena *arena, const u8 *bytes, u64 size, u32 level) {
    ChunkTable table = chunk_table_create(arena, CHUNK_TABLE_EVERY_NAME);
    chunk_table_clear(&table);
    BenchRound round;
    double start = bench_now();
    for (u64 begin = 0; begin < size; begin += ATTEMPT_03_CHUNK_BYTES) {
        u64 end = begin + ATTEMPT_03_CHUNK_BYTES < size ? begin + ATTEMPT_03_CHUNK_BYTES : size;
        KERNEL_SETS[level]->chunk(&table, bytes, size, begin, end);
        chunk_table_flush(&table, bytes, size, begin, end);
    }
    round.seconds = bench_now() - start;
    round.checksum = bench_chunk_checksum(&table, &round.lines);
    return round;
}

int main(int argc, char **argv) {
    char how[64];
    snprintf(how, sizeof(how), "one thread, chunks of %llu bytes", (unsigned long long)ATTEMPT_03_CHUNK_BYTES);
    return bench_kernel_main(argc, argv, how, chunk_bench_round);
}
