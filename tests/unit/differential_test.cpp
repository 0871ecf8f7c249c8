// Every registered attempt against Attempt 01: the shared fixtures and seeded
// random inputs, in every shape of the attempt's row and at every kernel level
// this processor supports, each input right before and right after a page that
// faults on any access.
#include <gtest/gtest.h>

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
        EXPECT_EQ(attempt->result_allowance == ATTEMPT_RESULT_EXACT, attempt->allowance_reason == nullptr);
    }
    // The reference is held to nothing but itself.
    EXPECT_EQ(attempt_registry[0].result_allowance, ATTEMPT_RESULT_EXACT);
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
// level is seen to run that level's kernel and no other, in every shape.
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
                                          attempt->shapes[shape].chunk_bytes};
                AttemptReport report;
                ArenaScratch scratch = arena_scratch_begin(arena);
                attempt_work_aggregate(arena, attempt->work, (const u8 *)bytes, sizeof(bytes) - 1, &options, &report);
                arena_scratch_end(scratch);
                EXPECT_EQ(report.kernel_levels_ran, attempt->runs_kernels ? 1u << level : 0u);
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

// The comparison itself: exact by default; with the exact-sum allowance, only
// a mean that is the exact sum's mean may differ.
struct CompareCase {
    const char *what;
    f64 actual_sum;
    f64 actual_max;
    bool allowed_exactly;
    bool allowed_with_exact_means;
};

TEST(Differential, ComparisonAllowsOnlyTheExactMean) {
    // Readings 0.1 and 0.2: Attempt 01's double sum is 0.30000000000000004, its
    // mean shows as 0.2; the exact sum's mean, 0.15, shows as 0.1.
    const char input[] = "a;0.1\na;0.2\n";
    const CompareCase cases[] = {
        {"equal", 0.1 + 0.2, 0.2, true, true},
        {"the exact sum's mean", 0.3, 0.2, false, true},
        {"another mean", 0.5, 0.2, false, false},
        {"another maximum", 0.1 + 0.2, 0.3, false, false},
    };
    for (const CompareCase &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        StationStats expected_slots[STATION_MAP_CAPACITY] = {};
        StationStats actual_slots[STATION_MAP_CAPACITY] = {};
        StationMap expected = {expected_slots, STATION_MAP_CAPACITY};
        StationMap actual = {actual_slots, STATION_MAP_CAPACITY};
        StringSlice name = {(const u8 *)input, 1};
        StationStats *e = station_map_upsert_wrapped(&expected, &name, hash_station_name(name), 0.1);
        StationStats *a = station_map_upsert_wrapped(&actual, &name, hash_station_name(name), 0.1);
        e->count = a->count = 2;
        e->max = 0.2;
        e->sum = 0.1 + 0.2;
        a->max = test_case.actual_max;
        a->sum = test_case.actual_sum;
        EXPECT_EQ(differential_compare(input, &expected, &actual, ATTEMPT_RESULT_EXACT).empty(),
                  test_case.allowed_exactly);
        EXPECT_EQ(differential_compare(input, &expected, &actual, ATTEMPT_RESULT_MEAN_OF_EXACT_SUM).empty(),
                  test_case.allowed_with_exact_means);
    }
}

TEST(Differential, ExactMeanText) {
    EXPECT_EQ(differential_exact_mean_text("a;0.1\na;0.2\nb;9.9\n", "a"), "0.1");
    EXPECT_EQ(differential_exact_mean_text("a;-0.5\na;-0.0\n", "a"), "-0.3");
    EXPECT_EQ(differential_exact_mean_text("a;12.\n", "a"), "33.8");
    EXPECT_EQ(differential_exact_mean_text("a;1.0\n", "b"), "");
}
