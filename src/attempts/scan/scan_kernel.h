// The in-order scan: one thread folds every line of the file, in file order,
// into a StationIndex, by Attempt 01's line rules. It is the whole of Attempt 02,
// and Attempt 03 reads a file with it again when its own tables cannot hold
// the names. One kernel per kernel level (kernel_level.h), all from one body
// (scan_kernel_body.h).
#pragma once

#include "../simd/kernel_level.h"
#include "../frame/mapped_file.h"
#include "station_index.h"

// Folds every complete line from `start` on, in file order, while the line
// starts before `end`; returns the start of the first line not folded (size
// when no complete line is left from there). Reads nothing outside the view's
// size bytes. Marks its level in the index.
typedef u64 ScanKernelFunction(StationIndex *index, const u8 *view, u64 size, u64 start, u64 end);

// The file from its offset to its end by the kernel of `level` into the index,
// and then the index's stations into the fresh result table. Returns the
// kernel levels that ran, as the index has them.
u32 scan_in_order(StationIndex *index, u32 level, MappedFile *file, StationMap *result);
