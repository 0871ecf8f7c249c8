/*
 * Folds the file on several workers, each with a choosing reader and a table of its own. Prepare
 * sizes the reader array by the worker count that the chunk workers settle on, so they are made
 * first; aggregate resets the readers, runs the workers, then gathers the readers' reports.
 */
#include "attempt_07.h"

#include "../chunks/chunk_workers.h"
#include "../kernels/kernel_sets.h"
#include "../tally/tally_choice.h"

struct Attempt07 {
    ChunkWorkers *workers;
    TallyChoosingReader *readers;  // one per worker
    ReadingWay way;
};

static void attempt_07_fold(ChunkWorkers *workers, u32 worker, u64 begin, u64 end) {
    Attempt07 *attempt = (Attempt07 *)workers->attempt;
    // One worker number picks both reader and table, so workers folding at the same time do not
    // write to each other's.
    tally_choice_fold(&attempt->readers[worker], &workers->tables[worker], workers->file, begin, end);
}

static void *attempt_07_prepare(Arena *arena, const AttemptOptions *options) {
    Attempt07 *attempt = arena_push_array(arena, Attempt07, 1);
    ChunkWorkers *workers = chunk_workers_prepare(arena, options, ATTEMPT_07_CHUNK_BYTES, CHUNK_TABLE_EVERY_NAME,
                                                  attempt_07_fold);
    attempt->workers = workers;
    attempt->way = options->reading_way;
    u64 buffer_bytes = options->buffer_bytes ? options->buffer_bytes : ATTEMPT_07_BUFFER_BYTES;
    TallyKernelFunction *kernel = KERNEL_SETS[workers->kernel_level]->wide;
    attempt->readers = arena_push_array(arena, TallyChoosingReader, workers->worker_count);
    for (u32 w = 0; w < workers->worker_count; w += 1) {
        attempt->readers[w] = tally_choice_create(arena, kernel, buffer_bytes, attempt->way, false);
    }
    workers->attempt = attempt;
    return attempt;
}

static void attempt_07_aggregate(Arena *arena, void *prepared, StationMap *result, MappedFile *file,
                                 AttemptReport *report) {
    Attempt07 *attempt = (Attempt07 *)prepared;
    ChunkWorkers *workers = attempt->workers;
    // Covers all worker_count readers, while the reports below come only from the first
    // active_count; it must precede the aggregate, which reads through them.
    for (u32 w = 0; w < workers->worker_count; w += 1) tally_choice_reset(&attempt->readers[w], attempt->way);
    chunk_workers_aggregate(arena, workers, result, file, report);
    for (u32 w = 0; w < workers->active_count; w += 1) tally_choice_report(&attempt->readers[w], report);
}

const AttemptWork attempt_07_work = {attempt_07_prepare, attempt_07_aggregate};
