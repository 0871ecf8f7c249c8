// What the processor offers beyond baseline x86-64 and the system has switched
// on, read with CPUID when asked. Kernels that need more than the baseline are
// chosen from this at run time, never from the machine that built the program.
#pragma once

#include "string_slice.h"

enum : u32 {
    PROCESSOR_FEATURE_AVX2 = 1u << 0,  // with the system saving the 256-bit registers
    PROCESSOR_FEATURE_BMI1 = 1u << 1,
    PROCESSOR_FEATURE_BMI2 = 1u << 2,
    PROCESSOR_FEATURE_POPCNT = 1u << 3,
    // Each with the system saving the 512-bit registers and the mask registers.
    PROCESSOR_FEATURE_AVX512F = 1u << 4,
    PROCESSOR_FEATURE_AVX512BW = 1u << 5,
    PROCESSOR_FEATURE_AVX512VL = 1u << 6,
};

// The PROCESSOR_FEATURE_ bits that this processor and system support.
u32 processor_features();

// Reads XCR0, the state components that the system saves (XGETBV with ECX 0).
typedef u64 ProcessorXcr0Read();

// The processor's features from the raw CPUID words, leaf 1 ECX and leaf 7 EBX,
// and the system's XCR0 from `read_xcr0`, which is called only when leaf 1
// reports OSXSAVE (without it XGETBV is an invalid instruction) and AVX
// (without it no state needs asking about), and at most once.
u32 processor_features_from(u32 leaf1_ecx, u32 leaf7_ebx, ProcessorXcr0Read *read_xcr0);

enum : u32 { PROCESSOR_BRAND_SIZE = 48 };

// The processor's brand string from CPUID leaves 0x80000002 to 0x80000004,
// without the spaces and NULs around it, in buffer (PROCESSOR_BRAND_SIZE
// bytes); the empty slice when the processor has no such leaves.
StringSlice processor_brand(u8 *buffer);

// The brand string in 48 raw bytes as those leaves give them, trimmed.
StringSlice processor_brand_from(const u8 *raw);
