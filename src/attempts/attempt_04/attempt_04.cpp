#include "attempt_04.h"

#include "../chunks/chunk_workers.h"
#include "../tally/tally_reader.h"

static void attempt_04_fold(ChunkWorkers *workers, u32 worker, u64 begin, u64 end) {
    tally_reader_fold((TallyReader *)workers->attempt, &workers->tables[worker], workers->file, begin, end);
}

static void *attempt_04_prepare(Arena *arena, const AttemptOptions *options) {
    // One worker, the calling thread, takes the pieces in file order, so its
    // one table may keep the first names as Attempt 01 keeps them.
    AttemptOptions one_thread = *options;
    one_thread.workers = 1;
    ChunkWorkers *workers = chunk_workers_prepare(arena, &one_thread, ATTEMPT_04_PIECE_BYTES,
                                                  CHUNK_TABLE_FIRST_NAMES, attempt_04_fold);
    TallyReader *reader = (TallyReader *)arena_push(arena, sizeof(TallyReader));
    *reader = tally_reader_create(arena, workers->kernel_level,
                                  options->buffer_bytes ? options->buffer_bytes : ATTEMPT_04_BUFFER_BYTES);
    workers->attempt = reader;
    return workers;
}

const AttemptWork attempt_04_work = {attempt_04_prepare, chunk_workers_aggregate};
