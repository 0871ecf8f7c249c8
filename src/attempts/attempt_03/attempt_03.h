// Attempt 03: Attempt 01's result line from every processor that the process
// may run on. The mapped file is cut into many more chunks than threads, taken
// one after another from a shared offset and smaller towards the end, so that a
// slow processor holds up no one; each thread folds its chunks into tables of
// its own (chunk_kernel.h) and the calling thread, itself one of the workers,
// joins the others and merges (chunk_merge.h). A file of fewer claims than
// processors starts only as many workers, and one smaller than a claim is read
// on the calling thread alone. Stations, slots, counts, minima and maxima are
// Attempt 01's; the sums are exact, and a station's mean is printed from its
// exact sum where that is certain to give Attempt 01's text. Where it is not
// for any station, or where a table cannot hold the file's names, the file is
// read again on one thread by the in-order scan, as Attempt 02 reads it, whose
// sums are Attempt 01's.
#pragma once

#include "../shared/attempt_frame.h"

enum : u64 {
    ATTEMPT_03_CHUNK_BYTES = 16ull << 20,
    // Towards the end of the file the claims shrink to this fraction of a
    // chunk.
    ATTEMPT_03_CHUNK_SHRINK = 16,
    // The sums of one chunk stay within 64 bits below this (chunk_table.h).
    ATTEMPT_03_CHUNK_BYTES_LIMIT = 1ull << 26,
};

// Of the options, it reads the kernel level, the workers and the chunk size,
// which it takes at ATTEMPT_03_CHUNK_BYTES_LIMIT at most; the claims shrink to
// a sixteenth of it at the end. Tests set small chunks on several threads, so
// that small inputs cross many chunk boundaries. Its report tells whether the
// file was read again in order, and why.
extern const AttemptWork attempt_03_work;
