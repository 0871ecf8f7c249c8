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
    const u32 avx512_bits = (1u << 16) | (1u << 30) | (1u << 31);  // F, BW and VL
    const u32 avx512 = PROCESSOR_FEATURE_AVX512F | PROCESSOR_FEATURE_AVX512BW | PROCESSOR_FEATURE_AVX512VL;
    const u64 avx512_state = 0xE7;  // x87, SSE, AVX, opmask, ZMM0-15's upper halves, ZMM16-31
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
        {"AVX-512 with its state saved", osxsave | avx, avx2_bmi | avx512_bits, avx512_state,
         PROCESSOR_FEATURE_AVX2 | bmi | avx512, true},
        // Each of the three AVX-512 state components missing: the 512-bit
        // instructions or the mask registers would fault, AVX2 still runs.
        {"AVX-512 without the opmask state", osxsave | avx, avx2_bmi | avx512_bits, avx512_state & ~0x20ull,
         PROCESSOR_FEATURE_AVX2 | bmi, true},
        {"AVX-512 without the upper halves of ZMM0-15", osxsave | avx, avx2_bmi | avx512_bits,
         avx512_state & ~0x40ull, PROCESSOR_FEATURE_AVX2 | bmi, true},
        {"AVX-512 without ZMM16-31", osxsave | avx, avx2_bmi | avx512_bits, avx512_state & ~0x80ull,
         PROCESSOR_FEATURE_AVX2 | bmi, true},
        // The AVX-512 state saved but the AVX state not: nothing vector.
        {"AVX-512 state without the AVX state", osxsave | avx, avx2_bmi | avx512_bits, 0xE3, bmi, true},
        {"AVX-512 without OSXSAVE", avx, avx2_bmi | avx512_bits, avx512_state, bmi, false},
        {"AVX-512 without AVX", osxsave, avx2_bmi | avx512_bits, avx512_state, bmi, false},
        // Each feature on its own bit.
        {"AVX-512F alone", osxsave | avx, 1u << 16, avx512_state, PROCESSOR_FEATURE_AVX512F, true},
        {"AVX-512BW and VL without F", osxsave | avx, (1u << 30) | (1u << 31), avx512_state,
         PROCESSOR_FEATURE_AVX512BW | PROCESSOR_FEATURE_AVX512VL, true},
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
