// Attempt 03 reads a file again in order exactly when one of its tables is
// full, at the kernel level of its chunks. Its result lines are held to
// Attempt 01's by the differential suite.
#include <gtest/gtest.h>

#include <string>

#include "attempts/attempt_03/attempt_03.h"
#include "attempts/attempt_03/chunk_table.h"
#include "platform/platform.h"

static std::string attempt_03_numbered_names(u32 count) {
    std::string lines;
    for (u32 i = 0; i < count; i += 1) lines += "n" + std::to_string(i) + ";1.0\n";
    return lines;
}

TEST(Attempt03, ReadsAgainInOrderOnlyWhenATableIsFull) {
    struct Case {
        u32 names;
        u32 workers;
        u32 sequential;
    };
    // A table holds CHUNK_TABLE_NAME_LIMIT names whatever the chunks; which
    // worker takes which chunk is up to the threads, but four tables cannot
    // hold four times as many names and one more.
    const Case cases[] = {
        {600, 1, 0}, {600, 4, 0}, {CHUNK_TABLE_NAME_LIMIT, 1, 0}, {CHUNK_TABLE_NAME_LIMIT + 1, 1, 1},
        {4 * CHUNK_TABLE_NAME_LIMIT + 1, 4, 1},
    };
    Arena *arena = arena_create(1ull << 32, 1ull << 16, 32);
    for (u32 level = 0; level < KERNEL_LEVEL_COUNT; level += 1) {
        if (!kernel_level_supported(level)) continue;
        for (const Case &test_case : cases) {
            SCOPED_TRACE(std::to_string(test_case.names) + " names, " + std::to_string(test_case.workers) +
                         " workers, kernel " + KERNEL_LEVELS[level].name);
            std::string input = attempt_03_numbered_names(test_case.names);
            // As many chunks as workers.
            AttemptOptions options = {};
            options.kernel_level = &KERNEL_LEVELS[level];
            options.workers = test_case.workers;
            options.chunk_bytes = (input.size() + test_case.workers - 1) / test_case.workers;
            AttemptReport report;
            ArenaScratch scratch = arena_scratch_begin(arena);
            StationMap map = attempt_work_aggregate(arena, &attempt_03_work, (const u8 *)input.data(), input.size(),
                                                    &options, &report);
            EXPECT_EQ(report.read_in_order_again, test_case.sequential);
            // The second reading is at the chunk kernels' level too.
            EXPECT_EQ(report.kernel_levels_ran, 1u << level);
            u32 kept = 0;
            for (u32 i = 0; i < map.capacity; i += 1) kept += map.slots[i].name.count != 0;
            EXPECT_EQ(kept, test_case.names < STATION_MAP_CAPACITY ? test_case.names : STATION_MAP_CAPACITY);
            arena_scratch_end(scratch);
        }
    }
    platform_memory_release(arena, arena->reserved);
}
