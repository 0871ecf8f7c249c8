// Attempt 06: Attempt 04 with the reading that suits the page cache as it
// holds the file (tally_choice.h). One thread reads the file in order, a piece
// of 64 MiB at a time, by the wide tally scan (kernel_sets.h) into one chunk
// table that keeps the file's first 512 names; its pieces are timed in place
// and by offset, and the faster way reads on. The means, and the second
// reading in order where one is not certain, are Attempt 04's. It starts no
// thread.
#pragma once

#include "../frame/attempt_frame.h"

enum : u64 {
    ATTEMPT_06_PIECE_BYTES = 64ull << 20,
    ATTEMPT_06_BUFFER_BYTES = 256ull << 10,
};

// Of the options, it reads the kernel level, the piece size (chunk_bytes), the
// buffer size and the reading way; it runs on one thread whatever `workers`
// says. Its report tells the ways it read and the one it kept.
extern const AttemptWork attempt_06_work;
