// Every registered attempt against Attempt 01: the shared fixtures and seeded
// random inputs, in every shape of the attempt's row and at every kernel level
// this processor supports, each input right before and right after a page that
// faults on any access.
#include <gtest/gtest.h>

#include "attempts/kernels/kernel_sets.h"
#include "bench/attempt_registry.h"
#include "differential.h"
#include "differential_fixtures.h"

static void expect_no_differences(const std::string &what, const std::string &input) {
    std::vector<std::string> differences = differential_check(input);
    for (const std::string &difference : differences) ADD_FAILURE() << what << ": " << difference;
}

TEST(Differential, RegistryHoldsAttemptsBeyondTheReference) {
    // Otherwise the other tests here compare nothing.
    ASSERT_GE(attempt_registry_size, 2u);
    for (u32 a = 0; a < attempt_registry_size; a += 1) {
        SCOPED_TRACE(a);
        const Attempt *attempt = &attempt_registry[a];
        EXPECT_NE(attempt->work, nullptr);
        ASSERT_GE(attempt->shape_count, 1u);
        // The first shape is the tool's own, so every attempt is held to the
        // reference as it runs.
        EXPECT_EQ(attempt->shapes[0].workers, 0u);
        EXPECT_EQ(attempt->shapes[0].chunk_bytes, 0u);
        EXPECT_EQ(attempt->shapes[0].buffer_bytes, 0u);
        EXPECT_EQ(attempt->shapes[0].reading_way, READING_WAY_CHOSEN);
        // And on inputs of every size.
        EXPECT_EQ(attempt->shapes[0].input_bytes_limit, 0u);
    }
    // The reference adds in file order by its definition.
    EXPECT_TRUE(attempt_registry[0].adds_in_file_order);
}

TEST(Differential, Fixtures) {
    for (const DifferentialFixture &fixture : differential_fixtures()) expect_no_differences(fixture.what, fixture.bytes);
}

TEST(Differential, SeededRandomInputs) {
    for (u64 seed = 1; seed <= 300; seed += 1) {
        // Mostly small, now and then two of the in-order scan's 32 KiB spans.
        u64 size_limit = seed % 25 == 0 ? 70000 : seed % 200;
        expect_no_differences("seed " + std::to_string(seed), differential_random_input(seed, size_limit));
    }
}

// Each attempt reports the kernel levels that scanned, so that forcing a
// level is seen to run that level's kernels and no other, in every shape.
TEST(Differential, EveryKernelThatRunsIsTheForcedOne) {
    Arena *arena = arena_create(1ull << 30, 1ull << 16, 32);
    const char bytes[] = "a;1.0\nb;2.0\n";
    u32 forced_runs = 0;
    for (u32 a = 0; a < attempt_registry_size; a += 1) {
        const Attempt *attempt = &attempt_registry[a];
        for (u32 level = 0; level < KERNEL_LEVEL_COUNT; level += 1) {
            if (!kernel_level_supported(level)) continue;
            for (u32 shape = 0; shape < attempt->shape_count; shape += 1) {
                SCOPED_TRACE(std::string((const char *)attempt->label.bytes, attempt->label.count) + ", " +
                             attempt->shapes[shape].what + ", kernel " + KERNEL_LEVELS[level].name);
                AttemptOptions options = {&KERNEL_LEVELS[level], attempt->shapes[shape].workers,
                                          attempt->shapes[shape].chunk_bytes, attempt->shapes[shape].buffer_bytes,
                                          attempt->shapes[shape].reading_way};
                AttemptReport report;
                ArenaScratch scratch = arena_scratch_begin(arena);
                attempt_work_aggregate(arena, attempt->work, (const u8 *)bytes, sizeof(bytes) - 1, &options, &report);
                arena_scratch_end(scratch);
                // Some kernel ran, and only those of the forced level's set,
                // each marking the level it was compiled for: the forced
                // level's own bit alone wherever the set is all its own.
                if (attempt->runs_kernels) {
                    EXPECT_NE(report.kernel_levels_ran, 0u);
                    EXPECT_EQ(report.kernel_levels_ran & ~kernel_set_levels_marked(level), 0u);
                } else {
                    EXPECT_EQ(report.kernel_levels_ran, 0u);
                }
                EXPECT_EQ(report.read_in_order_again, 0u);
                forced_runs += attempt->runs_kernels;
            }
        }
    }
    platform_memory_release(arena, arena->reserved);
    // Some attempt has kernels, and the baseline level runs everywhere.
    EXPECT_GE(forced_runs, 1u);
    EXPECT_TRUE(kernel_level_supported(KERNEL_LEVEL_BASELINE));
    EXPECT_EQ(KERNEL_LEVELS[KERNEL_LEVEL_BASELINE].required_features, 0u);
}

// The comparison itself: any difference in the result line, for every
// attempt; for an attempt that adds in file order, any difference in the bits
// of a slot too, even where the line agrees.
struct CompareCase {
    const char *what;
    f64 actual_sum;
    f64 actual_max;
    bool same_line;
    bool same_bits;
};

TEST(Differential, ComparisonHoldsTheLineAndForFileOrderTheBits) {
    // Readings 0.3 and 0.0: Attempt 01's double sum is 0.30000000000000004, its
    // mean shows as 0.2; the exact sum's mean, 0.15, shows as 0.1.
    const char name_bytes[] = "a";
    const CompareCase cases[] = {
        {"equal", 0.1 * 3, 0.1 * 3, true, true},
        {"the exact sum's mean", 0.3, 0.1 * 3, false, false},
        {"another sum of the same mean", 0.1 * 3 + 0x1p-50, 0.1 * 3, true, false},
        {"another maximum of the same text", 0.1 * 3, 0.3, true, false},
        {"another maximum", 0.1 * 3, 0.4, false, false},
    };
    for (const CompareCase &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        StationStats expected_slots[STATION_MAP_CAPACITY] = {};
        StationStats actual_slots[STATION_MAP_CAPACITY] = {};
        StationMap expected = {expected_slots, STATION_MAP_CAPACITY};
        StationMap actual = {actual_slots, STATION_MAP_CAPACITY};
        StringSlice name = {(const u8 *)name_bytes, 1};
        StationStats *e = station_map_upsert_wrapped(&expected, &name, hash_station_name(name), 0.0);
        StationStats *a = station_map_upsert_wrapped(&actual, &name, hash_station_name(name), 0.0);
        e->count = a->count = 2;
        e->max = 0.1 * 3;
        e->sum = 0.1 * 3;
        a->max = test_case.actual_max;
        a->sum = test_case.actual_sum;
        EXPECT_EQ(differential_compare(&expected, &actual, false).empty(), test_case.same_line);
        EXPECT_EQ(differential_compare(&expected, &actual, true).empty(), test_case.same_line && test_case.same_bits);
    }
}

// The comparison looks at the slots first and formats the lines only where
// they differ; slots that differ and print alike are still the same line.
TEST(Differential, NamesThatDifferAfterANulPrintTheSameLine) {
    // "%.*s" ends a name at its first NUL byte.
    const char expected_name[] = {'a', 0, 'b'};
    const char actual_name[] = {'a', 0, 'c'};
    StationStats expected_slots[STATION_MAP_CAPACITY] = {};
    StationStats actual_slots[STATION_MAP_CAPACITY] = {};
    StationMap expected = {expected_slots, STATION_MAP_CAPACITY};
    StationMap actual = {actual_slots, STATION_MAP_CAPACITY};
    expected_slots[7] = {{(const u8 *)expected_name, 3}, 0, 1, 2.5, 2.5, 2.5};
    actual_slots[7] = {{(const u8 *)actual_name, 3}, 0, 1, 2.5, 2.5, 2.5};
    EXPECT_EQ(differential_compare(&expected, &actual, false), "");
    // The same bits of every slot are more than the line.
    EXPECT_NE(differential_compare(&expected, &actual, true), "");
}
