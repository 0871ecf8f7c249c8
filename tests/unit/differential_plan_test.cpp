// The fuzzer's runs of an input (differential_plan_for_fuzzing): the same for
// the same bytes, and over many inputs every placement, and every shape and
// every supported kernel level of every row, with shapes of several threads rare on large inputs and chunks
// that keep a run's claims near DIFFERENTIAL_FUZZ_CLAIMS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attempts/simd/kernel_level.h"
#include "differential_plan.h"

static DifferentialPlan plan_of(const std::string &bytes) {
    return differential_plan_for_fuzzing((const u8 *)bytes.data(), bytes.size());
}

// Inputs of `size` bytes that differ in their first bytes only.
static std::string numbered_input(u32 number, u64 size) {
    std::string bytes(size, 'x');
    for (u32 i = 0; i < 4 && i < size; i += 1) bytes[i] = (char)(number >> (8 * i));
    return bytes;
}

TEST(DifferentialPlan, EveryWayIsBothPlacementsAndEveryShape) {
    DifferentialPlan plan = differential_plan_every_way();
    EXPECT_EQ(plan.placements, (1u << GUARD_PLACEMENT_COUNT) - 1);
    EXPECT_EQ(plan.chunk_bytes_floor, 0u);
    for (u32 a = 0; a < attempt_registry_size; a += 1) {
        EXPECT_EQ(plan.shapes[a], DIFFERENTIAL_EVERY_SHAPE);
        EXPECT_EQ(plan.kernel_levels[a], DIFFERENTIAL_EVERY_KERNEL_LEVEL);
    }
}

TEST(DifferentialPlan, TheSameBytesRunTheSameWay) {
    // A saved input must run as it ran when it was found.
    const std::string input = "a;1.0\nb;-2.5\nc;0.0\n";
    DifferentialPlan first = plan_of(input);
    DifferentialPlan again = plan_of(std::string(input));
    EXPECT_EQ(first.placements, again.placements);
    EXPECT_EQ(first.chunk_bytes_floor, again.chunk_bytes_floor);
    for (u32 a = 0; a < attempt_registry_size; a += 1) {
        EXPECT_EQ(first.shapes[a], again.shapes[a]);
        EXPECT_EQ(first.kernel_levels[a], again.kernel_levels[a]);
    }
}

TEST(DifferentialPlan, SmallInputsTakeEveryPlacementAndShapeAndAreCutAtEveryByte) {
    std::vector<std::vector<u32>> chosen(attempt_registry_size);
    for (u32 a = 0; a < attempt_registry_size; a += 1) chosen[a].assign(attempt_registry[a].shape_count, 0);
    std::vector<std::vector<u32>> levels(attempt_registry_size, std::vector<u32>(KERNEL_LEVEL_COUNT, 0));
    const u32 supported = differential_kernel_levels_supported();
    u32 placements[GUARD_PLACEMENT_COUNT] = {};
    for (u32 n = 0; n < 2000; n += 1) {
        DifferentialPlan plan = plan_of(numbered_input(n, 1 + n % DIFFERENTIAL_FUZZ_CLAIMS));
        // One placement of the two.
        ASSERT_TRUE(plan.placements == 1u << GUARD_AFTER || plan.placements == 1u << GUARD_BEFORE);
        placements[plan.placements >> 1] += 1;
        EXPECT_EQ(plan.chunk_bytes_floor, 1u);
        for (u32 a = 0; a < attempt_registry_size; a += 1) {
            ASSERT_LT(plan.shapes[a], attempt_registry[a].shape_count);
            chosen[a][plan.shapes[a]] += 1;
            // One level, and one that the processor has.
            u32 bits = plan.kernel_levels[a];
            ASSERT_EQ(__builtin_popcount(bits), 1) << bits;
            ASSERT_NE(bits & supported, 0u) << bits;
            levels[a][__builtin_ctz(bits)] += 1;
        }
    }
    for (u32 p = 0; p < GUARD_PLACEMENT_COUNT; p += 1) EXPECT_GT(placements[p], 600u) << p;
    for (u32 a = 0; a < attempt_registry_size; a += 1) {
        for (u32 s = 0; s < attempt_registry[a].shape_count; s += 1) {
            // Evenly, give or take: no shape is starved.
            EXPECT_GT(chosen[a][s], 2000u / attempt_registry[a].shape_count / 2) << a << ", " << s;
        }
        for (u32 l = 0; l < KERNEL_LEVEL_COUNT; l += 1) {
            if ((supported >> l) & 1) EXPECT_GT(levels[a][l], 2000u / __builtin_popcount(supported) / 2) << a << ", " << l;
        }
    }
}

TEST(DifferentialPlan, LargeInputsTakeShapesOfThreadsRarelyAndCapTheClaims) {
    const u64 size = 65536;
    u32 runs_of_threads = 0, runs_of_rows_with_both = 0;
    for (u32 n = 0; n < 400; n += 1) {
        DifferentialPlan plan = plan_of(numbered_input(n, size));
        // At least a 64th of the input, and by the hash at most twice that.
        EXPECT_GE(plan.chunk_bytes_floor, size / DIFFERENTIAL_FUZZ_CLAIMS);
        EXPECT_LT(plan.chunk_bytes_floor, 2 * size / DIFFERENTIAL_FUZZ_CLAIMS);
        for (u32 a = 0; a < attempt_registry_size; a += 1) {
            const Attempt *attempt = &attempt_registry[a];
            const AttemptShape *shape = &attempt->shapes[plan.shapes[a]];
            EXPECT_TRUE(shape->input_bytes_limit == 0 || size <= shape->input_bytes_limit);
            bool has_one_thread = false, has_threads = false;
            for (u32 s = 0; s < attempt->shape_count; s += 1) {
                has_threads |= attempt->shapes[s].workers > 1;
                has_one_thread |= attempt->shapes[s].workers <= 1;
            }
            if (!has_one_thread || !has_threads) continue;
            runs_of_rows_with_both += 1;
            runs_of_threads += shape->workers > 1;
        }
    }
    if (runs_of_rows_with_both == 0) GTEST_SKIP() << "no row has shapes of one thread and of several";
    // Several threads on about one input in size / DIFFERENTIAL_FUZZ_THREADS_BYTES, and then only
    // as one shape of the row among others.
    EXPECT_GT(runs_of_threads, 0u);
    EXPECT_LT(runs_of_threads, runs_of_rows_with_both * 2 * DIFFERENTIAL_FUZZ_THREADS_BYTES / size);
}
