// Attempt 07: Attempt 05 with the reading that suits the page cache as it
// holds the file (tally_choice.h). The chunk workers (chunk_workers.h) on every
// processor that the process may run on claim chunks from a shared offset and
// fold them by the wide tally scan (kernel_sets.h) into tables of their own;
// each worker times its pieces in place and by offset and reads on in the
// faster way. The merge, the means and the second reading in order are
// Attempt 05's.
#pragma once

#include "../frame/attempt_frame.h"

enum : u64 {
    ATTEMPT_07_CHUNK_BYTES = 16ull << 20,
    ATTEMPT_07_BUFFER_BYTES = 256ull << 10,
};

// Of the options, it reads the kernel level, the workers, the chunk size, the
// buffer size and the reading way. Its report tells the ways its workers read
// and the ways they kept.
extern const AttemptWork attempt_07_work;
