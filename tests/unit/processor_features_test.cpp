// Processor features from the CPUID words, and the choice of scan kernel.
#include <gtest/gtest.h>

#include "attempts/shared/scan_kernel.h"
#include "platform/processor_features.h"

struct FeatureCase {
    const char *what;
    u32 leaf1_ecx;
    u32 leaf7_ebx;
    u64 xcr0;
    u32 expected;
};

TEST(ProcessorFeatures, FromTheCpuidWords) {
    const u32 osxsave_avx = (1u << 27) | (1u << 28);
    const u32 avx2_bmi = (1u << 5) | (1u << 3) | (1u << 8);
    const FeatureCase cases[] = {
        {"nothing", 0, 0, 0, 0},
        {"everything", osxsave_avx | (1u << 23), avx2_bmi, 0x7,
         PROCESSOR_FEATURE_AVX2 | PROCESSOR_FEATURE_BMI1 | PROCESSOR_FEATURE_BMI2 | PROCESSOR_FEATURE_POPCNT},
        // The system saves no AVX state: AVX2 would fault.
        {"AVX state off", osxsave_avx, avx2_bmi, 0x3, PROCESSOR_FEATURE_BMI1 | PROCESSOR_FEATURE_BMI2},
        {"no OSXSAVE", 1u << 28, avx2_bmi, 0x7, PROCESSOR_FEATURE_BMI1 | PROCESSOR_FEATURE_BMI2},
        {"no AVX", 1u << 27, avx2_bmi, 0x7, PROCESSOR_FEATURE_BMI1 | PROCESSOR_FEATURE_BMI2},
        {"AVX without AVX2", osxsave_avx, 0, 0x7, 0},
        {"POPCNT alone", 1u << 23, 0, 0, PROCESSOR_FEATURE_POPCNT},
    };
    for (const FeatureCase &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        EXPECT_EQ(processor_features_from(test_case.leaf1_ecx, test_case.leaf7_ebx, test_case.xcr0),
                  test_case.expected);
    }
}

TEST(ScanKernel, SelectedIsTheFirstSupportedAndStays) {
    const ScanKernel *selected = scan_kernel_selected();
    // Nothing forced it yet in this test program, or a test put it back.
    u32 first = 0;
    while (!scan_kernel_supported(&scan_kernels[first])) first += 1;
    EXPECT_EQ(selected, &scan_kernels[first]);
    EXPECT_EQ(scan_kernel_selected(), selected);
    EXPECT_EQ(scan_kernel_supported(&scan_kernels[0]),
              (processor_features() & scan_kernels[0].required_features) == scan_kernels[0].required_features);
}
