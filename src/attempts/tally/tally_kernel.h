// The tally scan of Attempts 04 and 05, one kernel per kernel level
// (kernel_level.h), all from one body (tally_kernel_body.h): the lines of a
// piece of the file, read in a window of its bytes, folded into a chunk table
// with exact sums. Three cursors take the three thirds of the piece a line of
// each at a time, since a line's end is known only once its bytes are loaded
// and compared, and the next line's start waits on it.
#pragma once

#include "../chunks/chunk_table.h"
#include "../simd/kernel_level.h"

// Where a kernel reads: the file's bytes at their offsets, either the view
// itself or a copy of a part of it in a buffer, and the whole view for what the
// fast way leaves alone (so that the names the table keeps point into it).
struct TallyWindow {
    const u8 *view;  // the whole file
    u64 size;
    // bytes + p is the file's byte p for p in [begin, end): the view, or the
    // address of a copy of those bytes minus begin.
    const u8 *bytes;
    u64 begin;
    u64 end;
};

enum : u64 {
    // The fast way reads the 8 bytes that end at a line feed up to 64 bytes
    // from a line start, and 32 from it: lines that start less than this
    // after the window's first byte or before its last go the exact way.
    TALLY_FAST_BEFORE = 8,
    TALLY_FAST_AFTER = 72,
};

// Folds every complete line that starts at or after `start` (a line start)
// and before `end`, [start, end) within the window, and returns the first line
// start at or after `end`, or the file's size when no complete line is left
// from there (an incomplete last line is not folded). The lines of a call
// start within CHUNK_FLUSH_BYTES; the caller flushes the table after at most
// that. Reads nothing of the window outside it, nor of the view outside the
// file. Marks its level in the table.
typedef u64 TallyKernelFunction(ChunkTable *table, const TallyWindow *window, u64 start, u64 end);
