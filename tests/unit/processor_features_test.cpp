// Processor features from the CPUID words and the system's XCR0, which is
// asked for only where XGETBV may run.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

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

struct BrandCase {
    std::string raw;  // up to 48 bytes, the rest NULs
    std::string brand;
};

// The brand string without the spaces some processors pad it with, ended at
// its first NUL or after 48 bytes; none when nothing is left.
TEST(ProcessorBrand, TrimmedFromTheRawLeaves) {
    const BrandCase cases[] = {
        {"AMD EPYC", "AMD EPYC"},
        {"       Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz", "Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz"},
        {"Some CPU   ", "Some CPU"},
        {std::string("Cut\0after", 9), "Cut"},
        {std::string(48, 'x'), std::string(48, 'x')},
        {"    ", ""},
        {"", ""},
    };
    for (const BrandCase &test_case : cases) {
        SCOPED_TRACE(test_case.raw);
        u8 raw[PROCESSOR_BRAND_SIZE] = {};
        memcpy(raw, test_case.raw.data(), test_case.raw.size());
        StringSlice brand = processor_brand_from(raw);
        EXPECT_EQ(std::string((const char *)brand.bytes, brand.count), test_case.brand);
    }
    // This processor's, whatever it is, holds no padding at either end.
    u8 buffer[PROCESSOR_BRAND_SIZE];
    StringSlice own = processor_brand(buffer);
    if (own.count != 0) {
        EXPECT_NE(own.bytes[0], ' ');
        EXPECT_NE(own.bytes[own.count - 1], ' ');
    }
}
