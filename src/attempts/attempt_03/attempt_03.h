// Attempt 03: Attempt 01's result line from every processor that the process
// may run on, by the chunk workers (chunk_workers.h) with the chunk kernel of
// this folder (chunk_kernel.h), which reads each chunk in the mapped view.
// Stations, slots, counts, minima and maxima are Attempt 01's; the sums are
// exact, and a station's mean is printed from its exact sum where that is
// certain to give Attempt 01's text. Where it is not for any station, or where
// a table cannot hold the file's names, the file is read again on one thread
// by the in-order scan, as Attempt 02 reads it, whose sums are Attempt 01's.
#pragma once

#include "../frame/attempt_frame.h"

enum : u64 {
    ATTEMPT_03_CHUNK_BYTES = 16ull << 20,
};

// Of the options, it reads the kernel level, the workers and the chunk size,
// which it takes at CHUNK_WORKERS_CHUNK_BYTES_LIMIT at most; the claims shrink
// to a sixteenth of it at the end. Tests set small chunks on several threads,
// so that small inputs cross many chunk boundaries. Its report tells whether
// the file was read again in order, and why.
extern const AttemptWork attempt_03_work;
