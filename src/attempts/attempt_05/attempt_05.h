// Attempt 05: Attempt 01's result line from every processor that the process
// may run on, on Attempt 04's kernel: the chunk workers of Attempt 03
// (chunk_workers.h), each chunk read by the tally kernel (tally_kernel.h) from
// copies in a buffer of each worker's own (tally_reader.h), which stays in its
// core's cache, instead of in the mapped view. What Attempt 03 does with the
// tables, the means and a second reading in order, it does too.
#pragma once

#include "../frame/attempt_frame.h"

enum : u64 {
    ATTEMPT_05_CHUNK_BYTES = 16ull << 20,
    ATTEMPT_05_BUFFER_BYTES = 256ull << 10,
};

// Of the options, it reads the kernel level, the workers, the chunk size and
// the buffer size. Tests set small chunks and buffers on several threads, so
// that small inputs cross many of their edges.
extern const AttemptWork attempt_05_work;
