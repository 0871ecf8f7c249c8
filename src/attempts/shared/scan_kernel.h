// The scan of the fast attempts, one kernel per instruction set, all folding
// lines into a StationIndex by the line rules of Attempt 01. The kernel is
// chosen once per process from what the processor reports, in the order of the
// kernel table; tests force each kernel in turn.
#pragma once

#include "station_index.h"

// Folds every complete line from `start` on, in file order, while the line
// starts before `end`; returns the start of the first line not folded (size
// when no complete line is left from there). Reads nothing outside the view's
// size bytes.
typedef u64 ScanKernelFunction(StationIndex *index, const u8 *view, u64 size, u64 start, u64 end);

struct ScanKernel {
    const char *name;
    u32 required_features;  // PROCESSOR_FEATURE_ bits
    ScanKernelFunction *scan;
};

// In priority order; the last needs nothing beyond baseline x86-64.
extern const ScanKernel scan_kernels[];
extern const u32 scan_kernel_count;

ScanKernelFunction scan_kernel_baseline;
ScanKernelFunction scan_kernel_avx2;

// The kernel of this process: on the first call the first kernel of the table
// that the processor supports, or the one forced before.
const ScanKernel *scan_kernel_selected();

bool scan_kernel_supported(const ScanKernel *kernel);

// Makes `kernel` the process's kernel from now on; for tests, which run every
// kernel the processor supports.
void scan_kernel_force(const ScanKernel *kernel);

// Which kernel scanned last: each kernel marks itself as it starts.
extern const ScanKernel *scan_kernel_last_run;
void scan_kernel_mark_run(ScanKernelFunction *scan);

// 32 bytes of 0xFF, then 32 of zero: from byte 31 − n on, the mask of bytes 0..n.
extern const u8 scan_keep_mask[64];
