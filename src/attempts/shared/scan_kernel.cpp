/*
 * Picks the scan kernel by holding the table, in order, against the processor's features, and
 * keeps the pick in a static pointer that later calls return and a forced kernel replaces.
 */
#include "scan_kernel.h"

#include "../../platform/processor_features.h"

const ScanKernel scan_kernels[] = {
    {"avx2", PROCESSOR_FEATURE_AVX2 | PROCESSOR_FEATURE_BMI1 | PROCESSOR_FEATURE_BMI2, scan_kernel_avx2},
    {"baseline", 0, scan_kernel_baseline},
};

const u32 scan_kernel_count = ARRAY_COUNT(scan_kernels);

static const ScanKernel *scan_kernel_current;
const ScanKernel *scan_kernel_last_run;

bool scan_kernel_supported(const ScanKernel *kernel) {
    return (processor_features() & kernel->required_features) == kernel->required_features;
}

const ScanKernel *scan_kernel_selected() {
    if (!scan_kernel_current) {
        // The loop has no bound of its own: the baseline entry, which requires no features, ends
        // it at the latest.
        u32 chosen = 0;
        while (!scan_kernel_supported(&scan_kernels[chosen])) chosen += 1;
        scan_kernel_current = &scan_kernels[chosen];
    }
    return scan_kernel_current;
}

// Null clears the pick, so the next selection goes through the table again.
void scan_kernel_force(const ScanKernel *kernel) { scan_kernel_current = kernel; }

void scan_kernel_mark_run(ScanKernelFunction *scan) {
    for (u32 i = 0; i < scan_kernel_count; i += 1) {
        if (scan_kernels[i].scan == scan) scan_kernel_last_run = &scan_kernels[i];
    }
}

// The 32 bytes not listed are zero by the language's initialization rules.
const u8 scan_keep_mask[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};
