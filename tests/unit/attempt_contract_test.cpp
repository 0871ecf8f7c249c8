// What every attempt of the registry owes its caller, each checked on one small
// file: its six stamps in the order of the intervals they open and close, and
// the file released when it returns.
#include <gtest/gtest.h>

#include <string>

#include "bench/attempt_registry.h"
#include "generate/station_table.h"
#include "platform/platform.h"
#include "temp_folder.h"

static const char ATTEMPT_CONTRACT_FILE[] = "a;1.0\nb;-1.5\nb;2.5\n";

TEST(AttemptContract, StampsInTheOrderOfTheirIntervals) {
    TempFolder folder;
    folder.write("measurements.txt", ATTEMPT_CONTRACT_FILE);
    WorkingFolder working_folder(folder.path);
    Arena *arena = arena_create(1ull << 30, 8192, 32);
    for (u32 index = 0; index < attempt_registry_size; index += 1) {
        SCOPED_TRACE(index);
        AttemptTimings timings = {};
        attempt_frame_run(arena, &timings, 1, attempt_registry[index].work, measurements_file);
        // A stamp never taken stays 0 and breaks the order.
        EXPECT_NE(timings.attempt_start, 0u);
        EXPECT_LE(timings.attempt_start, timings.parse_start);
        EXPECT_LE(timings.parse_start, timings.parse_end);
        EXPECT_LE(timings.parse_end, timings.output_start);
        EXPECT_LE(timings.output_start, timings.output_end);
        EXPECT_LE(timings.output_end, timings.attempt_end);
    }
    platform_memory_release(arena, arena->reserved);
}

// A writer that keeps every other opener out can take the file once the
// attempt has returned: no handle, mapping or view of it is left open.
TEST(AttemptContract, FileIsReleasedOnReturn) {
    TempFolder folder;
    folder.write("measurements.txt", ATTEMPT_CONTRACT_FILE);
    WorkingFolder working_folder(folder.path);
    Arena *arena = arena_create(1ull << 30, 8192, 32);
    const char *name = (const char *)measurements_file_name.bytes;
    for (u32 index = 0; index < attempt_registry_size; index += 1) {
        SCOPED_TRACE(index);
        AttemptTimings timings = {};
        attempt_frame_run(arena, &timings, 1, attempt_registry[index].work, measurements_file);
        PlatformHandle writer = platform_file_create(name);
        ASSERT_NE(writer, PLATFORM_INVALID_HANDLE) << platform_last_error();
        u32 written = 0;
        EXPECT_NE(platform_file_write(writer, ATTEMPT_CONTRACT_FILE, sizeof(ATTEMPT_CONTRACT_FILE) - 1, &written), 0u);
        platform_file_close(writer);
    }
    platform_memory_release(arena, arena->reserved);
}
