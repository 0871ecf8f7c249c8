#include "attempt_03.h"

#include "../../platform/platform.h"
#include "../chunks/chunk_workers.h"
#include "../kernels/kernel_sets.h"

static void attempt_03_fold(ChunkWorkers *workers, u32 worker, u64 begin, u64 end) {
    ChunkTable *table = &workers->tables[worker];
    const MappedFile *file = workers->file;
    KERNEL_SETS[workers->kernel_level]->chunk(table, file->view, file->size, begin, end);
    // Unmapping the whole view at the end would clear every page's entry on
    // one thread: each worker clears its own chunks' now. Bytes that are not a
    // file's mapping (the tests') would not come back.
    if (file->mapping != 0) platform_mapping_drop(file->view + begin, end - begin);
    chunk_table_flush(table, file->view, file->size, begin, end);
}

static void *attempt_03_prepare(Arena *arena, const AttemptOptions *options) {
    return chunk_workers_prepare(arena, options, ATTEMPT_03_CHUNK_BYTES, CHUNK_TABLE_EVERY_NAME, attempt_03_fold);
}

const AttemptWork attempt_03_work = {attempt_03_prepare, chunk_workers_aggregate};
