// stationbench_tally_kernel_bench [FILE [ROUNDS [LEVEL [WAY]]]]
//
// The tally kernels (Attempts 04 and 05) on bytes already in memory: FILE
// (default measurements.txt here) is read into memory once, then the kernel of
// each level that this processor supports folds it ROUNDS times (default 5)
// into a fresh table, on one thread, in two ways: in place, piece after piece
// of 64 MiB as Attempt 04 reads its pieces, which is the kernel's own cost; and
// through a buffer of 256 KiB that each part of a piece is copied into first
// (the tests' way of reading by offset, a copy from memory), as Attempts 04 and
// 05 read, which adds the copy; then the wide tally scan (Attempts 06 and 07)
// in place. No mapping, no page faults and no threads.
// Prints, per way, the best round of each kernel in ns per line and GB/s, and
// whether every kernel's stations agree with the first kernel's. LEVEL and
// WAY (from 1, in the order above) run one level or one way alone
// (bench_kernel_levels.h), for callgrind.
#include "attempts/attempt_04/attempt_04.h"
#include "attempts/kernels/kernel_sets.h"
#include "attempts/tally/tally_reader.h"
#include "attempts/keys/tally_temperatures.h"
#include "bench_chunk_checksum.h"
#include "bench_kernel_levels.h"

static BenchRound tally_bench_pieces(Arena *arena, const u8 *bytes, u64 size, TallyKernelFunction *kernel) {
    ChunkTable table = chunk_table_create(arena, CHUNK_TABLE_FIRST_NAMES);
    chunk_table_clear(&table);
    tally_temperatures_make();
    TallyWindow whole = {bytes, size, bytes, 0, size};
    BenchRound round;
    double start = bench_now();
    for (u64 line = 0; line < size;) {
        u64 begin = line;
        u64 end = size - line > ATTEMPT_04_PIECE_BYTES ? line + ATTEMPT_04_PIECE_BYTES : size;
        line = kernel(&table, &whole, line, end);
        chunk_table_flush(&table, bytes, size, begin, end);
    }
    round.seconds = bench_now() - start;
    round.checksum = bench_chunk_checksum(&table, &round.lines);
    return round;
}

static BenchRound tally_bench_in_place(Arena *arena, const u8 *bytes, u64 size, u32 level) {
    return tally_bench_pieces(arena, bytes, size, KERNEL_SETS[level]->tally);
}

// The wide tally scan, the same way.
static BenchRound tally_bench_wide_in_place(Arena *arena, const u8 *bytes, u64 size, u32 level) {
    return tally_bench_pieces(arena, bytes, size, KERNEL_SETS[level]->wide);
}

static BenchRound tally_bench_buffered(Arena *arena, const u8 *bytes, u64 size, u32 level) {
    ChunkTable table = chunk_table_create(arena, CHUNK_TABLE_FIRST_NAMES);
    chunk_table_clear(&table);
    TallyReader reader = tally_reader_create(arena, level, ATTEMPT_04_BUFFER_BYTES);
    MappedFile file = {};
    file.file = PLATFORM_INVALID_HANDLE;
    file.view = bytes;
    file.size = size;
    BenchRound round;
    double start = bench_now();
    for (u64 begin = 0; begin < size; begin += ATTEMPT_04_PIECE_BYTES) {
        u64 end = size - begin > ATTEMPT_04_PIECE_BYTES ? begin + ATTEMPT_04_PIECE_BYTES : size;
        tally_reader_fold(&reader, &table, &file, begin, end);
    }
    round.seconds = bench_now() - start;
    round.checksum = bench_chunk_checksum(&table, &round.lines);
    return round;
}

int main(int argc, char **argv) {
    static const BenchKernelWay ways[] = {
        {"one thread, in place, pieces of 64 MiB", tally_bench_in_place},
        {"one thread, pieces of 64 MiB copied into a buffer of 256 KiB part by part", tally_bench_buffered},
        {"the wide tally scan: one thread, in place, pieces of 64 MiB", tally_bench_wide_in_place},
    };
    return bench_kernel_main_ways(argc, argv, ways, ARRAY_COUNT(ways));
}
