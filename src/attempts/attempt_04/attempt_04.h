// Attempt 04: Attempt 01's result line from one thread, with no line waiting
// for the one before it. The file is read in order, a piece of 64 MiB at a
// time, each piece by the tally kernel (tally_kernel.h) from copies in a
// buffer of the thread's own (tally_reader.h), three cursors at once over the
// thirds of each buffer, into one chunk table that keeps the file's first 512
// names. Stations, slots, counts, minima and maxima are Attempt 01's; the sums
// are exact, and each mean is printed from its exact sum where that is certain
// to give Attempt 01's text, otherwise the file is read again in order by the
// in-order scan (Attempt 02's). It starts no thread.
#pragma once

#include "../frame/attempt_frame.h"

enum : u64 {
    ATTEMPT_04_PIECE_BYTES = 64ull << 20,
    ATTEMPT_04_BUFFER_BYTES = 256ull << 10,
};

// Of the options, it reads the kernel level, the piece size (chunk_bytes) and
// the buffer size; it runs on one thread whatever `workers` says. Tests set
// small pieces and buffers, so that small inputs cross many of their edges.
extern const AttemptWork attempt_04_work;
