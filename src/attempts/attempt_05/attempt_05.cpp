/*
 * Gives the chunk workers a fold that reads through buffers. Prepare makes one reader per worker
 * and hangs the array on workers->attempt, where the fold finds its own by worker number, next to
 * that worker's table.
 */
#include "attempt_05.h"

#include "../chunks/chunk_workers.h"
#include "../tally/tally_reader.h"

static void attempt_05_fold(ChunkWorkers *workers, u32 worker, u64 begin, u64 end) {
    TallyReader *readers = (TallyReader *)workers->attempt;
    tally_reader_fold(&readers[worker], &workers->tables[worker], workers->file, begin, end);
}

static void *attempt_05_prepare(Arena *arena, const AttemptOptions *options) {
    ChunkWorkers *workers = chunk_workers_prepare(arena, options, ATTEMPT_05_CHUNK_BYTES, CHUNK_TABLE_EVERY_NAME,
                                                  attempt_05_fold);
    // A buffer size of 0 in the options means the default, 256 KiB.
    u64 buffer_bytes = options->buffer_bytes ? options->buffer_bytes : ATTEMPT_05_BUFFER_BYTES;
    TallyReader *readers = (TallyReader *)arena_push(arena, sizeof(TallyReader) * workers->worker_count);
    for (u32 w = 0; w < workers->worker_count; w += 1) {
        readers[w] = tally_reader_create(arena, workers->kernel_level, buffer_bytes);
    }
    workers->attempt = readers;
    return workers;
}

const AttemptWork attempt_05_work = {attempt_05_prepare, chunk_workers_aggregate};
