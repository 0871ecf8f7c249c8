// The pieces of the file that Attempts 06 and 07 read, by the tally kernel, in
// whichever way suits the page cache as it holds the file. How the system
// holds the file moves which way is faster: in large folios, reading in place
// through the mapping (its pages dropped after use, as Attempt 03 drops them)
// costs a fault per folio and no copy, and wins; in single 4 KiB pages a fault
// per page makes it slower than a copy by offset into a buffer that stays in
// the core's cache (tally_reader.h). A process without root cannot see the
// state, so each reader times its first pieces both ways, alternately, with
// the time-stamp counter and keeps the faster for the rest. Either way the
// kernel sees the same bytes at the same offsets and folds the same lines, so
// the choice moves only where the bytes come from, never the table.
#pragma once

#include "../frame/attempt_frame.h"
#include "tally_reader.h"

enum : u32 {
    // Pieces timed, alternately in place and by offset; each way keeps its
    // fewest cycles per byte, which a preempted piece does not move.
    TALLY_CHOICE_TRIAL_PIECES = 8,
};

enum : u64 {
    // A timed piece: this many of the reader's buffers (a MiB as the tool
    // runs), long enough that a piece in place pays the faults of its pages
    // as the rest of the file would, short enough that the trial is a few MiB
    // of each reader's claims. Tests' small buffers make small pieces, so
    // that small inputs cross the switch.
    TALLY_CHOICE_PIECE_BUFFERS = 4,
};

struct TallyChoosingReader {
    TallyReader reader;
    u64 piece_bytes;
    // READING_WAY_CHOSEN while the trial lasts, then the way kept; a forced
    // way from the start.
    ReadingWay way;
    u32 pieces_timed;
    // Of each way, the fewest cycles per byte of a timed piece, in 1/1024.
    u64 best_cycles[READING_WAY_COUNT];
    u32 ways_read;  // bits (1 << way), as AttemptReport.reading_ways_read
};

// The reader with its buffer from the arena, forced to a way unless `way` is
// READING_WAY_CHOSEN.
TallyChoosingReader tally_choice_create(Arena *arena, TallyKernelFunction *kernel, u64 buffer_bytes, ReadingWay way);

// Back to the start of a trial (or to the forced way), for another run on the
// same set-up.
void tally_choice_reset(TallyChoosingReader *reader, ReadingWay way);

// As tally_reader_fold: every complete line that starts in [begin, end) into
// the table, then the flush; each piece in the way of the moment.
void tally_choice_fold(TallyChoosingReader *reader, ChunkTable *table, const MappedFile *file, u64 begin, u64 end);

// Adds what the reader did to the report: the ways it read, and the way it
// kept, if it kept one.
void tally_choice_report(const TallyChoosingReader *reader, AttemptReport *report);
