/*
 * Runs the chunk workers with one worker and a reader that chooses how it reads. Prepare ties the
 * workers, the reader and the way asked for into one Attempt06; aggregate resets the reader, has
 * the workers fold the file through it, then adds what it did to the report.
 */
#include "attempt_06.h"

#include "../chunks/chunk_workers.h"
#include "../kernels/kernel_sets.h"
#include "../tally/tally_choice.h"

struct Attempt06 {
    ChunkWorkers *workers;
    TallyChoosingReader reader;
    // Kept from the options so that each aggregate can reset the reader to it, whatever an earlier
    // run left there.
    ReadingWay way;
};

static void attempt_06_fold(ChunkWorkers *workers, u32 worker, u64 begin, u64 end) {
    Attempt06 *attempt = (Attempt06 *)workers->attempt;
    tally_choice_fold(&attempt->reader, &workers->tables[worker], workers->file, begin, end);
}

static void *attempt_06_prepare(Arena *arena, const AttemptOptions *options) {
    // One worker, the calling thread, takes the pieces in file order, so its
    // one table may keep the first names as Attempt 01 keeps them.
    AttemptOptions one_thread = *options;
    one_thread.workers = 1;
    Attempt06 *attempt = arena_push_array(arena, Attempt06, 1);
    attempt->workers = chunk_workers_prepare(arena, &one_thread, ATTEMPT_06_PIECE_BYTES, CHUNK_TABLE_FIRST_NAMES,
                                             attempt_06_fold);
    attempt->way = options->reading_way;
    u64 buffer_bytes = options->buffer_bytes ? options->buffer_bytes : ATTEMPT_06_BUFFER_BYTES;
    attempt->reader = tally_choice_create(arena, KERNEL_SETS[attempt->workers->kernel_level]->wide, buffer_bytes,
                                          attempt->way, true);
    // The fold is handed only the ChunkWorkers, so this pointer is its way back to the reader.
    attempt->workers->attempt = attempt;
    return attempt;
}

static void attempt_06_aggregate(Arena *arena, void *prepared, StationMap *result, MappedFile *file,
                                 AttemptReport *report) {
    Attempt06 *attempt = (Attempt06 *)prepared;
    tally_choice_reset(&attempt->reader, attempt->way);
    chunk_workers_aggregate(arena, attempt->workers, result, file, report);
    tally_choice_report(&attempt->reader, report);
}

const AttemptWork attempt_06_work = {attempt_06_prepare, attempt_06_aggregate};
