// Attempt 03's own parts: the mean of an exact sum, the readings' tenths, the
// second reading in order when a table is full, and the kernel that follows
// the scan kernel. Its result lines are held to Attempt 01's by the
// differential suite.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "attempts/attempt_03/attempt_03.h"
#include "attempts/attempt_03/chunk_kernel.h"
#include "attempts/shared/line_rules.h"
#include "attempts/attempt_03/tenths_mean.h"
#include "platform/platform.h"

struct TenthsMeanCase {
    s128 sum_tenths;
    u64 count;
    f64 expected;  // the double nearest sum / (10 count), worked out with exact fractions
};

TEST(TenthsMean, NearestDoubleToTheExactQuotient) {
    const TenthsMeanCase cases[] = {
        // Small: one division of exact doubles.
        {0, 5, 0.0},
        {3, 1, 0x1.3333333333333p-2},
        {-5, 2, -0x1.0p-2},
        {1, 3, 0x1.1111111111111p-5},
        // Past 2^53, in either operand: the fixed-point quotient.
        {((s128)1 << 70) + 7, 1, 0x1.999999999999ap+66},
        {-((s128)1 << 100) - 3, 7, -0x1.d41d41d41d41dp+93},
        {(s128)123456789012345678ll * 1000000000 + 901234567, 1000000007, 0x1.5ee2a2c225130p+53},
        {1, 1ull << 63, 0x1.999999999999ap-67},
        {((s128)1 << 53) + 1, 1, 0x1.999999999999ap+49},
    };
    for (const TenthsMeanCase &test_case : cases) {
        SCOPED_TRACE((double)test_case.sum_tenths);
        EXPECT_EQ(tenths_mean(test_case.sum_tenths, test_case.count), test_case.expected);
    }
}

TEST(TemperatureTenths, TheReadingWithoutRounding) {
    struct Case {
        const char *text;
        s64 tenths;
    };
    const Case cases[] = {
        {"1.5", 15}, {"-12.3", -123}, {"-0.0", 0}, {"12", 0}, {"", 0}, {"1x2.5", 125},
        // The byte after "." unchecked: ":" is ten tenths, a line feed 218.
        {"1.:", 20}, {"12.\n", 338},
        // Digits past 2^32 wrap.
        {"4294967296.5", 5}, {"4294967295.9", 42949672959ll},
    };
    for (const Case &test_case : cases) {
        SCOPED_TRACE(test_case.text);
        StringSlice text = {(const u8 *)test_case.text, (u32)strlen(test_case.text)};
        EXPECT_EQ(temperature_tenths(temperature_parts(text)), test_case.tenths);
    }
}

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
    for (const Case &test_case : cases) {
        SCOPED_TRACE(std::to_string(test_case.names) + " names, " + std::to_string(test_case.workers) + " workers");
        std::string input = attempt_03_numbered_names(test_case.names);
        // As many chunks as workers.
        attempt_03_force(test_case.workers, (input.size() + test_case.workers - 1) / test_case.workers);
        u64 position = arena_position(arena);
        StationMap map = attempt_work_aggregate(arena, &attempt_03_work, (const u8 *)input.data(), input.size());
        EXPECT_EQ(attempt_03_last_run_sequential, test_case.sequential);
        u32 kept = 0;
        for (u32 i = 0; i < map.capacity; i += 1) kept += map.slots[i].name.count != 0;
        EXPECT_EQ(kept, test_case.names < STATION_MAP_CAPACITY ? test_case.names : STATION_MAP_CAPACITY);
        arena_pop_to(arena, position);
    }
    attempt_03_force(0, 0);
    platform_memory_release(arena, arena->reserved);
}

TEST(Attempt03, KernelFollowsTheScanKernel) {
    for (u32 k = 0; k < scan_kernel_count; k += 1) {
        const ChunkKernel *kernel = chunk_kernel_for(&scan_kernels[k]);
        SCOPED_TRACE(scan_kernels[k].name);
        EXPECT_STREQ(kernel->name, scan_kernels[k].name);
    }
}
