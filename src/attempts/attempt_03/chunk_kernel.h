// The scan of Attempt 03, one kernel per instruction set: the lines that start
// within one chunk of the file, into the worker's table. The kernel follows the
// instruction set of the process's scan kernel (scan_kernel.h), so whatever
// forces that one forces this one too.
#pragma once

#include "chunk_table.h"
#include "../shared/scan_kernel.h"

// Folds every complete line that starts at or after `begin` and before `end`
// (byte offsets, not necessarily line starts; end - begin below 2^26) into the
// table. Reads nothing outside the view's size bytes.
typedef void ChunkKernelFunction(ChunkTable *table, const u8 *view, u64 size, u64 begin, u64 end);

struct ChunkKernel {
    const char *name;
    u32 required_features;  // PROCESSOR_FEATURE_ bits
    ChunkKernelFunction *scan;
};

ChunkKernelFunction chunk_kernel_baseline;
ChunkKernelFunction chunk_kernel_avx2;

// The first chunk kernel that needs no feature that `kernel` does not need.
const ChunkKernel *chunk_kernel_for(const ScanKernel *kernel);
