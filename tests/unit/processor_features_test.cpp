// Processor features from the CPUID words and the system's XCR0, which is
// asked for only where XGETBV may run.
#include <gtest/gtest.h>

#include "platform/processor_features.h"

// What XGETBV would give, and whether the decision asked for it.
static u64 feature_test_xcr0;
static u32 feature_test_xcr0_reads;

static u64 feature_test_read_xcr0() {
    feature_test_xcr0_reads += 1;
    return feature_test_xcr0;
}

struct FeatureCase {
    const char *what;
    u32 leaf1_ecx;
    u32 leaf7_ebx;
    u64 xcr0;
    u32 expected;
    bool xcr0_read;
};

TEST(ProcessorFeatures, FromTheCpuidWords) {
    const u32 osxsave = 1u << 27;
    const u32 avx = 1u << 28;
    const u32 popcnt = 1u << 23;
    const u32 avx2_bmi = (1u << 5) | (1u << 3) | (1u << 8);
    const u32 bmi = PROCESSOR_FEATURE_BMI1 | PROCESSOR_FEATURE_BMI2;
    const FeatureCase cases[] = {
        {"nothing", 0, 0, 0, 0, false},
        {"everything", osxsave | avx | popcnt, avx2_bmi, 0x7,
         PROCESSOR_FEATURE_AVX2 | bmi | PROCESSOR_FEATURE_POPCNT, true},
        {"SSE and AVX state saved, nothing else", osxsave | avx, avx2_bmi, 0x6, PROCESSOR_FEATURE_AVX2 | bmi, true},
        // The system saves no AVX state, or no SSE state: AVX2 would fault.
        {"AVX state off", osxsave | avx, avx2_bmi, 0x3, bmi, true},
        {"SSE state off", osxsave | avx, avx2_bmi, 0x5, bmi, true},
        // Without OSXSAVE, XGETBV itself is an invalid instruction: it is
        // never executed, whatever XCR0 would say.
        {"no OSXSAVE", avx | popcnt, avx2_bmi, 0x7, bmi | PROCESSOR_FEATURE_POPCNT, false},
        {"no AVX", osxsave, avx2_bmi, 0x7, bmi, false},
        {"AVX without AVX2", osxsave | avx, 0, 0x7, 0, true},
        {"POPCNT alone", popcnt, 0, 0, PROCESSOR_FEATURE_POPCNT, false},
    };
    for (const FeatureCase &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        feature_test_xcr0 = test_case.xcr0;
        feature_test_xcr0_reads = 0;
        EXPECT_EQ(processor_features_from(test_case.leaf1_ecx, test_case.leaf7_ebx, feature_test_read_xcr0),
                  test_case.expected);
        EXPECT_EQ(feature_test_xcr0_reads, test_case.xcr0_read ? 1u : 0u);
    }
}
