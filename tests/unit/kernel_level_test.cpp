// The kernel level chosen from the processor's features, and levels forced
// for one run.
#include <gtest/gtest.h>

#include "attempts/simd/kernel_level.h"
#include "platform/processor_features.h"

TEST(KernelLevel, ChosenIsTheFirstSupportedAndStays) {
    u32 chosen = kernel_level_chosen();
    u32 first = 0;
    while (!kernel_level_supported(first)) first += 1;
    EXPECT_EQ(chosen, first);
    EXPECT_EQ(kernel_level_chosen(), chosen);
    EXPECT_EQ(kernel_level_supported(0),
              (processor_features() & KERNEL_LEVELS[0].required_features) == KERNEL_LEVELS[0].required_features);
    // Forcing is per call: a forced level resolves to itself, no level to the
    // chosen one, and nothing of it stays.
    for (u32 level = 0; level < KERNEL_LEVEL_COUNT; level += 1) {
        EXPECT_EQ(kernel_level_resolve(&KERNEL_LEVELS[level]), level);
    }
    EXPECT_EQ(kernel_level_resolve(nullptr), chosen);
}
