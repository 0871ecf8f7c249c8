// The pieces of the file that Attempts 06 and 07 read, by the tally kernel, in
// whichever way suits the page cache as it holds the file. How the system
// holds the file moves which way is faster: in large folios, reading in place
// through the mapping (its pages dropped after use, as Attempt 03 drops them)
// costs a fault per folio and no copy, and wins; in single 4 KiB pages a fault
// per page makes it slower than a copy by offset into a buffer that stays in
// the core's cache (tally_reader.h). A process without root cannot see the
// state, so each reader times its pieces with the time-stamp counter: its
// first ones alternately in place and by offset, then stretches in the faster
// way with a piece the other way between them, and reads on in the way that
// was faster of late. How fast a way reads moves along the file (in 4 KiB
// pages, the file's first MiBs were read by offset a fifth slower than its
// later ones), so a choice made once at the start can be wrong for the rest.
// Either way the kernel sees the same bytes at the same offsets and folds the
// same lines, so the choice moves only where the bytes come from, never the
// table.
#pragma once

#include "../frame/attempt_frame.h"
#include "tally_reader.h"

enum : u32 {
    // Pieces at the start, alternately in place and by offset. On every
    // processor, pieces in place in 4 KiB pages cost the more as the other
    // workers fault and drop pages of the same mapping at once: with 8,
    // Attempt 07 took a tenth longer than Attempt 05 on a file of 1.4 GB in
    // that state, with 4 a thirtieth.
    TALLY_CHOICE_TRIAL_PIECES = 4,
    // After them, the way of the moment reads this many pieces' bytes in one
    // timed stretch (or to the claim's end), then one piece goes the other
    // way. With a probe in 32 pieces, Attempt 06 took 3% longer than the
    // faster way alone on the full file in 4 KiB pages; in 128, no longer.
    TALLY_CHOICE_PROBE_EVERY = 128,
    // Each way is judged by the fewest cycles per byte of its last pieces,
    // which one preempted piece does not move.
    TALLY_CHOICE_RECENT = 2,
};

enum : u64 {
    // A timed piece: this many of the reader's buffers (2 MiB as the tool
    // runs), ending at a multiple of its size in the file. The system's large
    // folios are aligned so in the file, up to 2 MiB here: a piece in place
    // then maps whole folios, as the rest of the file would be mapped, rather
    // than paying for a folio that the next piece, by offset, does not use.
    // Short enough that the trial is a few MiB of each reader's claims;
    // tests' small buffers make small pieces, so that small inputs cross the
    // switch.
    TALLY_CHOICE_PIECE_BUFFERS = 8,
};

struct TallyChoosingReader {
    TallyReader reader;
    u64 piece_bytes;
    // Whether pages read in place are dropped after each piece, or after the
    // claim (tally_choice_create).
    bool drop_each_piece;
    // Bytes of the claim read in place, whose drop at the claim's end is
    // charged to the way's last timing.
    u64 claim_in_place_bytes;
    // A forced way, or READING_WAY_CHOSEN.
    ReadingWay forced;
    // The way of the moment once the trial is over; READING_WAY_CHOSEN while
    // it lasts.
    ReadingWay way;
    u32 pieces_timed;  // of the trial
    // Bytes read in the way of the moment since the last probe.
    u64 since_probe;
    // Of each way, the cycles per byte (in 1/1024) of its last pieces timed.
    u64 recent_cycles[READING_WAY_COUNT][TALLY_CHOICE_RECENT];
    u32 ways_read;  // bits (1 << way), as AttemptReport.reading_ways_read
};

// The reader with its buffer from the arena, forced to a way unless `way` is
// READING_WAY_CHOSEN. On one thread, the pages read in place are best dropped
// after each piece, while the system's records of them are still in the
// caches; beside other workers, once per claim, as Attempt 03 drops them,
// since each drop interrupts every processor that runs the process's threads
// to clear their address caches.
TallyChoosingReader tally_choice_create(Arena *arena, TallyKernelFunction *kernel, u64 buffer_bytes, ReadingWay way,
                                        bool drop_each_piece);

// Back to the start of a trial (or to the forced way), for another run on the
// same set-up.
void tally_choice_reset(TallyChoosingReader *reader, ReadingWay way);

// As tally_reader_fold: every complete line that starts in [begin, end) into
// the table, then the flush; each piece in the way of the moment.
void tally_choice_fold(TallyChoosingReader *reader, ChunkTable *table, const MappedFile *file, u64 begin, u64 end);

// Adds what the reader did to the report: the ways it read, and the way it
// read in at the end, if its trial was over (or it was forced).
void tally_choice_report(const TallyChoosingReader *reader, AttemptReport *report);
