#include "processor_features.h"

#include <cpuid.h>

enum : u32 {
    CPUID_LEAF1_ECX_POPCNT = 1u << 23,
    CPUID_LEAF1_ECX_OSXSAVE = 1u << 27,
    CPUID_LEAF1_ECX_AVX = 1u << 28,
    CPUID_LEAF7_EBX_BMI1 = 1u << 3,
    CPUID_LEAF7_EBX_AVX2 = 1u << 5,
    CPUID_LEAF7_EBX_BMI2 = 1u << 8,
    CPUID_LEAF7_EBX_AVX512F = 1u << 16,
    CPUID_LEAF7_EBX_AVX512BW = 1u << 30,
    CPUID_LEAF7_EBX_AVX512VL = 1u << 31,
};

// XCR0: the system saves and restores the SSE and the upper AVX register halves.
static const u64 XCR0_SSE_AND_AVX_STATE = 0x6;
// And the opmask registers, the upper halves of ZMM0 to ZMM15 and all of ZMM16
// to ZMM31 (bits 5, 6 and 7).
static const u64 XCR0_AVX512_STATE = XCR0_SSE_AND_AVX_STATE | 0xE0;

u32 processor_features_from(u32 leaf1_ecx, u32 leaf7_ebx, ProcessorXcr0Read *read_xcr0) {
    u32 features = 0;
    if (leaf1_ecx & CPUID_LEAF1_ECX_POPCNT) features |= PROCESSOR_FEATURE_POPCNT;
    if (leaf7_ebx & CPUID_LEAF7_EBX_BMI1) features |= PROCESSOR_FEATURE_BMI1;
    if (leaf7_ebx & CPUID_LEAF7_EBX_BMI2) features |= PROCESSOR_FEATURE_BMI2;
    // AVX2 instructions fault unless the system has enabled the AVX state, which
    // only XGETBV tells; a processor that has AVX2 is not enough.
    u64 xcr0 = (leaf1_ecx & CPUID_LEAF1_ECX_OSXSAVE) && (leaf1_ecx & CPUID_LEAF1_ECX_AVX) ? read_xcr0() : 0;
    if ((xcr0 & XCR0_SSE_AND_AVX_STATE) == XCR0_SSE_AND_AVX_STATE && (leaf7_ebx & CPUID_LEAF7_EBX_AVX2)) {
        features |= PROCESSOR_FEATURE_AVX2;
    }
    // Likewise AVX-512 needs the system to save the mask and 512-bit state.
    if ((xcr0 & XCR0_AVX512_STATE) == XCR0_AVX512_STATE) {
        if (leaf7_ebx & CPUID_LEAF7_EBX_AVX512F) features |= PROCESSOR_FEATURE_AVX512F;
        if (leaf7_ebx & CPUID_LEAF7_EBX_AVX512BW) features |= PROCESSOR_FEATURE_AVX512BW;
        if (leaf7_ebx & CPUID_LEAF7_EBX_AVX512VL) features |= PROCESSOR_FEATURE_AVX512VL;
    }
    return features;
}

static u64 processor_read_xcr0() {
    u32 low, high;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return ((u64)high << 32) | low;
}

u32 processor_features() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
    u32 leaf1_ecx = ecx;
    u32 leaf7_ebx = 0;
    if (__get_cpuid_max(0, 0) >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        leaf7_ebx = ebx;
    }
    return processor_features_from(leaf1_ecx, leaf7_ebx, processor_read_xcr0);
}

StringSlice processor_brand_from(const u8 *raw) {
    u32 start = 0;
    u32 end = PROCESSOR_BRAND_SIZE;
    // The string ends at its first NUL; some processors pad it in front with spaces.
    for (u32 i = 0; i < PROCESSOR_BRAND_SIZE; i += 1) {
        if (raw[i] == 0) {
            end = i;
            break;
        }
    }
    while (start < end && raw[start] == ' ') start += 1;
    while (end > start && raw[end - 1] == ' ') end -= 1;
    return end > start ? slice_make(raw + start, end - start) : slice_make(0, 0);
}

StringSlice processor_brand(u8 *buffer) {
    if ((u32)__get_cpuid_max(0x80000000u, 0) < 0x80000004u) return slice_make(0, 0);
    for (u32 leaf = 0; leaf < 3; leaf += 1) {
        unsigned int words[4] = {};
        __cpuid(0x80000002u + leaf, words[0], words[1], words[2], words[3]);
        for (u32 w = 0; w < 4; w += 1) {
            for (u32 b = 0; b < 4; b += 1) buffer[leaf * 16 + w * 4 + b] = (u8)(words[w] >> (8 * b));
        }
    }
    return processor_brand_from(buffer);
}
