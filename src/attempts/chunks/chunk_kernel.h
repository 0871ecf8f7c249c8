// The scan of Attempt 03, one kernel per kernel level (kernel_level.h), all
// from one body (chunk_kernel_body.h): the lines that start within one chunk of
// the file, into the worker's table.
#pragma once

#include "../simd/kernel_level.h"
#include "chunk_table.h"

// Folds every complete line that starts at or after `begin` and before `end`
// (byte offsets, not necessarily line starts; end - begin below 2^26) into the
// table. Reads nothing outside the view's size bytes. Marks its level in the
// table.
typedef void ChunkKernelFunction(ChunkTable *table, const u8 *view, u64 size, u64 begin, u64 end);
