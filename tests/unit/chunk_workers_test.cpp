// The attempts that read the file in chunks on workers (the registry's rows
// that do not add in file order) read a file again in order exactly when one
// of their tables is full or a station's mean needs the sum added in file
// order, at the kernel level of their chunks, and start no more workers than
// the file has claims. Their
// result lines are held to Attempt 01's by the differential suite.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "attempts/chunks/chunk_table.h"
#include "attempts/kernels/kernel_sets.h"
#include "differential_fixtures.h"
#include "platform/platform.h"
#include "registry_rows.h"

// An attempt on one thread reads in file order, and keeps the first names as
// Attempt 01 does: its table is never full.
static bool chunk_attempt_one_thread(const Attempt *attempt) { return attempt->threads == ATTEMPT_THREADS_ONE; }

TEST(ChunkWorkers, ReadAgainInOrderOnlyWhenATableIsFull) {
    struct Case {
        u32 names;
        u32 workers;
        u32 read_again;  // of the attempts on several threads
    };
    // A table holds CHUNK_TABLE_NAME_LIMIT names whatever the chunks; which
    // worker takes which chunk is up to the threads, but four tables cannot
    // hold four times as many names and one more.
    const Case cases[] = {
        {600, 1, 0},
        {600, 4, 0},
        {CHUNK_TABLE_NAME_LIMIT, 1, 0},
        {CHUNK_TABLE_NAME_LIMIT + 1, 1, ATTEMPT_READ_AGAIN_TABLE_FULL},
        {4 * CHUNK_TABLE_NAME_LIMIT + 1, 4, ATTEMPT_READ_AGAIN_TABLE_FULL},
    };
    Arena *arena = arena_create(1ull << 32, 1ull << 16, 32);
    for (const Attempt *attempt : registry_chunk_attempts()) {
        for (u32 level = 0; level < KERNEL_LEVEL_COUNT; level += 1) {
            if (!kernel_level_supported(level)) continue;
            for (const Case &test_case : cases) {
                SCOPED_TRACE(registry_label(attempt) + ", " + std::to_string(test_case.names) + " names, " +
                             std::to_string(test_case.workers) + " workers, kernel " + KERNEL_LEVELS[level].name);
                std::string input = fixture_numbered_names("n", test_case.names, "1.0");
                // As many chunks as workers.
                AttemptOptions options = {};
                options.kernel_level = &KERNEL_LEVELS[level];
                options.workers = test_case.workers;
                options.chunk_bytes = (input.size() + test_case.workers - 1) / test_case.workers;
                AttemptReport report;
                ArenaScratch scratch = arena_scratch_begin(arena);
                StationMap map = attempt_work_aggregate(arena, attempt->work, (const u8 *)input.data(), input.size(),
                                                        &options, &report);
                EXPECT_EQ(report.read_in_order_again, chunk_attempt_one_thread(attempt) ? 0u : test_case.read_again);
                // The second reading is by the forced level's set too: its
                // kernels alone ran, each marking the level it was compiled
                // for (the forced level's own bit where the set is all its
                // own), and its in-order scan among them when it read again.
                u32 marked = kernel_set_levels_marked(level);
                EXPECT_NE(report.kernel_levels_ran, 0u);
                EXPECT_EQ(report.kernel_levels_ran & ~marked, 0u);
                if (report.read_in_order_again != 0) {
                    EXPECT_NE(report.kernel_levels_ran & (1u << KERNEL_SETS[level]->scan_level), 0u);
                }
                u32 kept = 0;
                for (u32 i = 0; i < map.capacity; i += 1) kept += map.slots[i].name.count != 0;
                EXPECT_EQ(kept, test_case.names < STATION_MAP_CAPACITY ? test_case.names : STATION_MAP_CAPACITY);
                arena_scratch_end(scratch);
            }
        }
    }
    platform_memory_release(arena, arena->reserved);
}

// The exact sums print the mean wherever the certificate is sure of Attempt
// 01's text; the file is read again in order for any station it is not sure
// of, and only then, on any number of workers.
TEST(ChunkWorkers, ReadAgainInOrderWhereAMeanIsUncertain) {
    struct Case {
        const char *what;
        const char *input;
        u32 read_again;
    };
    const Case cases[] = {
        {"means of tenths", "a;1.0\nb;-2.5\na;12.4\nc;0.1\n", 0},
        {"a zero sum", "a;1.0\nb;-2.5\nb;2.5\n", ATTEMPT_READ_AGAIN_MEAN_UNCERTAIN},
        {"only -0.0", "a;1.0\nf;-0.0\n", ATTEMPT_READ_AGAIN_MEAN_UNCERTAIN},
        {"a halfway mean", "a;0.3\na;0.0\nb;1.0\n", ATTEMPT_READ_AGAIN_MEAN_UNCERTAIN},
        {"a mean just off halfway", "a;0.3\na;0.0\na;0.0\n", 0},
    };
    Arena *arena = arena_create(1ull << 32, 1ull << 16, 32);
    for (const Attempt *attempt : registry_chunk_attempts()) {
        for (const Case &test_case : cases) {
            for (u32 workers : {1u, 3u}) {
                SCOPED_TRACE(registry_label(attempt) + ", " + test_case.what + ", " + std::to_string(workers) +
                             " workers");
                AttemptOptions options = {};
                options.workers = workers;
                options.chunk_bytes = 4;
                AttemptReport report;
                ArenaScratch scratch = arena_scratch_begin(arena);
                attempt_work_aggregate(arena, attempt->work, (const u8 *)test_case.input, strlen(test_case.input),
                                       &options, &report);
                EXPECT_EQ(report.read_in_order_again, test_case.read_again);
                arena_scratch_end(scratch);
            }
        }
    }
    platform_memory_release(arena, arena->reserved);
}

// As many workers as claims, up to the number asked for; the claims shrink to
// a sixteenth of a chunk towards the end, so a file smaller than that is read
// on the calling thread alone. An attempt on one thread is always that thread
// alone.
TEST(ChunkWorkers, StartNoMoreWorkersThanClaims) {
    struct Case {
        u64 bytes;
        u32 workers;
        u64 chunk_bytes;
        u32 threads;
    };
    const Case cases[] = {
        // The tool's own chunks of Attempts 03 and 05: a claim is at least 1 MiB.
        {12, 8, 0, 1},
        {(1ull << 20) - 1, 8, 0, 1},
        {(1ull << 20) + 1, 8, 0, 2},
        {(3ull << 20) + 1, 8, 0, 4},
        // 64-byte chunks shrink to 4-byte claims: 4, 4 and 2 bytes here.
        {10, 8, 64, 3},
        {1000, 8, 64, 8},
        {1000, 1, 64, 1},
    };
    Arena *arena = arena_create(1ull << 32, 1ull << 16, 32);
    for (const Attempt *attempt : registry_chunk_attempts()) {
        for (const Case &test_case : cases) {
            SCOPED_TRACE(registry_label(attempt) + ", " + std::to_string(test_case.bytes) + " bytes, " +
                         std::to_string(test_case.workers) + " workers, chunks of " +
                         std::to_string(test_case.chunk_bytes));
            std::string input;
            while (input.size() < test_case.bytes) input += "s" + std::to_string(input.size() % 7) + ";1.5\n";
            input.resize(test_case.bytes);
            AttemptOptions options = {};
            options.workers = test_case.workers;
            options.chunk_bytes = test_case.chunk_bytes;
            AttemptReport report;
            ArenaScratch scratch = arena_scratch_begin(arena);
            attempt_work_aggregate(arena, attempt->work, (const u8 *)input.data(), input.size(), &options, &report);
            EXPECT_EQ(report.threads_ran, chunk_attempt_one_thread(attempt) ? 1u : test_case.threads);
            arena_scratch_end(scratch);
        }
    }
    platform_memory_release(arena, arena->reserved);
}
