// The pieces of the file that Attempts 04 and 05 read: a piece's lines by the
// tally kernel of one level, from copies of the file's bytes in a buffer of the
// reader's own, read by offset (mapped_file_read), so that the bytes come
// through the system's copy into memory that stays in the core's cache,
// rather than through page faults of the mapping. The mapped view serves what
// the kernel's fast way leaves alone (where a piece's first line starts, lines
// longer than the buffer's margin, Attempt 01's rules), and the names that the
// table claims point into it.
#pragma once

#include "../chunks/chunk_table.h"
#include "../frame/mapped_file.h"
#include "tally_kernel.h"

enum : u64 {
    // What a buffer holds before the line that it is read for: the kernel's
    // TALLY_FAST_BEFORE bytes, and up to 63 more, so that the copy starts at a
    // multiple of 64 bytes of the file.
    TALLY_READER_HEAD_BYTES = TALLY_FAST_BEFORE + 63,
    // The smallest buffer: a head, the kernel's margin after the last line it
    // takes the fast way, and one byte.
    TALLY_READER_MIN_BUFFER_BYTES = TALLY_READER_HEAD_BYTES + TALLY_FAST_AFTER + 1,
};

struct TallyReader {
    TallyKernelFunction *kernel;
    u8 *buffer;
    u64 buffer_bytes;
};

// Takes the buffer from the arena; buffer_bytes is raised to
// TALLY_READER_MIN_BUFFER_BYTES when smaller. The first reads with the tally
// kernel of the level, the second with the kernel given (of the same
// contract).
TallyReader tally_reader_create(Arena *arena, u32 kernel_level, u64 buffer_bytes);
TallyReader tally_reader_create_with(Arena *arena, TallyKernelFunction *kernel, u64 buffer_bytes);

// Folds every complete line that starts in [begin, end) of the file (byte
// offsets, not necessarily line starts; end - begin at most CHUNK_FLUSH_BYTES)
// into the table, then flushes it. The buffer is read again from the line
// start where the kernel stopped, a margin before the buffer's end, so that
// no line is cut.
void tally_reader_fold(TallyReader *reader, ChunkTable *table, const MappedFile *file, u64 begin, u64 end);

// The reading of tally_reader_fold without the search for the first line and
// the flush: folds the lines from `line` (a line start) that start before
// `end`, and returns the first line start at or after `end` (the file's size
// when no complete line is left).
u64 tally_reader_read_by_offset(TallyReader *reader, ChunkTable *table, const MappedFile *file, u64 line, u64 end);
