// Every registered attempt against Attempt 01: the shared fixtures and seeded
// random inputs, with every scan kernel this processor supports, each input
// right before and right after a page that faults on any access.
#include <gtest/gtest.h>

#include "attempts/attempt_02/attempt_02.h"
#include "attempts/shared/scan_kernel.h"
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
    EXPECT_EQ(attempt_registry[1].work, &attempt_02_work);
}

TEST(Differential, Fixtures) {
    for (const DifferentialFixture &fixture : differential_fixtures()) expect_no_differences(fixture.what, fixture.bytes);
}

TEST(Differential, SeededRandomInputs) {
    for (u64 seed = 1; seed <= 300; seed += 1) {
        // Mostly small, now and then several chunks of the scan.
        u64 size_limit = seed % 25 == 0 ? 70000 : seed % 200;
        expect_no_differences("seed " + std::to_string(seed), differential_random_input(seed, size_limit));
    }
}

TEST(Differential, EveryKernelThatRunsIsTheForcedOne) {
    const ScanKernel *selected = scan_kernel_selected();
    u32 supported = 0;
    for (u32 k = 0; k < scan_kernel_count; k += 1) {
        const ScanKernel *kernel = &scan_kernels[k];
        if (!scan_kernel_supported(kernel)) continue;
        supported += 1;
        scan_kernel_force(kernel);
        scan_kernel_last_run = nullptr;
        Arena *arena = arena_create(1ull << 26, 1ull << 16, 32);
        const char bytes[] = "a;1.0\nb;2.0\n";
        attempt_work_aggregate(arena, &attempt_02_work, (const u8 *)bytes, sizeof(bytes) - 1);
        EXPECT_EQ(scan_kernel_last_run, kernel) << kernel->name;
        platform_memory_release(arena, arena->reserved);
    }
    scan_kernel_force(selected);
    // The baseline kernel runs everywhere.
    EXPECT_GE(supported, 1u);
    EXPECT_TRUE(scan_kernel_supported(&scan_kernels[scan_kernel_count - 1]));
    EXPECT_EQ(scan_kernels[scan_kernel_count - 1].required_features, 0u);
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
        EXPECT_EQ(differential_compare(input, &expected, &actual, RESULT_EXACTLY).empty(), test_case.allowed_exactly);
        EXPECT_EQ(differential_compare(input, &expected, &actual, RESULT_MEAN_OF_EXACT_SUM).empty(),
                  test_case.allowed_with_exact_means);
    }
}

TEST(Differential, ExactMeanText) {
    EXPECT_EQ(differential_exact_mean_text("a;0.1\na;0.2\nb;9.9\n", "a"), "0.1");
    EXPECT_EQ(differential_exact_mean_text("a;-0.5\na;-0.0\n", "a"), "-0.3");
    EXPECT_EQ(differential_exact_mean_text("a;12.\n", "a"), "33.8");
    EXPECT_EQ(differential_exact_mean_text("a;1.0\n", "b"), "");
}
