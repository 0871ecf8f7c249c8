#include "chunk_kernel.h"

#include "../../platform/processor_features.h"

// In priority order; the last needs nothing beyond baseline x86-64.
static const ChunkKernel chunk_kernels[] = {
    {"avx2", PROCESSOR_FEATURE_AVX2 | PROCESSOR_FEATURE_BMI1 | PROCESSOR_FEATURE_BMI2, chunk_kernel_avx2},
    {"baseline", 0, chunk_kernel_baseline},
};

const ChunkKernel *chunk_kernel_for(const ScanKernel *kernel) {
    u32 chosen = 0;
    while ((chunk_kernels[chosen].required_features & ~kernel->required_features) != 0) chosen += 1;
    return &chunk_kernels[chosen];
}
