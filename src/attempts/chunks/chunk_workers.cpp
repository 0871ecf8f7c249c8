#include "chunk_workers.h"

#include "../../platform/console.h"
#include "../../platform/platform.h"
#include "chunk_merge.h"
#include "../scan/scan_kernel.h"

enum : u64 {
    // The scan's frames are small; a fatal error formats its message on the
    // stack of the thread that fails, a signal handler's frame included.
    CHUNK_WORKERS_STACK_BYTES = 256 * 1024,
};

// The size of the next claim when `left` bytes are unclaimed: a chunk while
// much is left, then half of each worker's even share of the rest, so that
// the last claims are small and the workers end close together; never less
// than tail_bytes.
static u64 chunk_workers_claim_bytes(const ChunkWorkers *workers, u64 left) {
    u64 share = left / (2 * (u64)workers->active_count);
    u64 bytes = share < workers->chunk_bytes ? share : workers->chunk_bytes;
    // Multiples of tail_bytes (a MiB and more, as the tool runs) keep the
    // claims' ends on page boundaries, so that Attempt 03 drops every page of
    // a claim after it.
    bytes -= bytes % workers->tail_bytes;
    if (bytes < workers->tail_bytes) bytes = workers->tail_bytes;
    return bytes < left ? bytes : left;
}

// How many claims the file makes, counted up to `limit`. The sizes depend only
// on what is left, so the count is known before any worker starts. Fewer
// claims than workers are all of the smallest size (the even share is below
// it), so with as many workers as claims they stay the same claims.
static u32 chunk_workers_claim_count(const ChunkWorkers *workers, u32 limit) {
    u64 size = workers->file->size;
    u32 count = 0;
    for (u64 at = 0; at < size && count < limit; count += 1) at += chunk_workers_claim_bytes(workers, size - at);
    return count;
}

// Claims the next bytes of the file: false when none are left.
static bool chunk_workers_claim(ChunkWorkers *workers, u64 *begin, u64 *end) {
    u64 size = workers->file->size;
    u64 at = __atomic_load_n(&workers->next_byte, __ATOMIC_RELAXED);
    for (;;) {
        if (at >= size) return false;
        u64 next = at + chunk_workers_claim_bytes(workers, size - at);
        // A failed exchange leaves the current offset in `at`.
        if (__atomic_compare_exchange_n(&workers->next_byte, &at, next, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
            *begin = at;
            *end = next;
            return true;
        }
    }
}

static void chunk_workers_run(void *argument) {
    ChunkWorker *worker = (ChunkWorker *)argument;
    ChunkWorkers *workers = worker->workers;
    ChunkTable *table = &workers->tables[worker->number];
    for (;;) {
        if (__atomic_load_n(&workers->stop, __ATOMIC_RELAXED)) return;
        u64 begin, end;
        if (!chunk_workers_claim(workers, &begin, &end)) return;
        workers->fold(workers, worker->number, begin, end);
        // The rest would be read again anyway.
        if (table->overflowed) __atomic_store_n(&workers->stop, 1, __ATOMIC_RELAXED);
    }
}

// A started worker: it clears its own table on its own processor first.
static void chunk_workers_thread(void *argument) {
    ChunkWorker *worker = (ChunkWorker *)argument;
    chunk_table_clear(&worker->workers->tables[worker->number]);
    chunk_workers_run(argument);
}

ChunkWorkers *chunk_workers_prepare(Arena *arena, const AttemptOptions *options, u64 chunk_bytes,
                                    ChunkTableNames names, ChunkWorkersFold *fold) {
    ChunkWorkers *workers = (ChunkWorkers *)arena_push_zero(arena, sizeof(ChunkWorkers));
    workers->fold = fold;
    workers->worker_count = options->workers ? options->workers : platform_processor_count();
    if (options->chunk_bytes) chunk_bytes = options->chunk_bytes;
    workers->chunk_bytes = chunk_bytes < CHUNK_WORKERS_CHUNK_BYTES_LIMIT ? chunk_bytes : CHUNK_WORKERS_CHUNK_BYTES_LIMIT;
    workers->tail_bytes = workers->chunk_bytes / CHUNK_WORKERS_CHUNK_SHRINK ? workers->chunk_bytes / CHUNK_WORKERS_CHUNK_SHRINK : 1;
    // The first run asks the processor; every later one has the answer.
    workers->kernel_level = kernel_level_resolve(options->kernel_level);
    workers->workers = (ChunkWorker *)arena_push(arena, sizeof(ChunkWorker) * workers->worker_count);
    workers->tables = (ChunkTable *)arena_push(arena, sizeof(ChunkTable) * workers->worker_count);
    for (u32 w = 0; w < workers->worker_count; w += 1) {
        workers->tables[w] = chunk_table_create(arena, names);
        workers->workers[w] = {workers, w, PLATFORM_INVALID_HANDLE};
    }
    chunk_table_clear(&workers->tables[0]);
    return workers;
}

void chunk_workers_aggregate(Arena *arena, void *prepared, StationMap *result, MappedFile *file,
                             AttemptReport *report) {
    ChunkWorkers *workers = (ChunkWorkers *)prepared;
    workers->file = file;
    workers->next_byte = 0;
    workers->stop = 0;
    // No more workers than claims: a file smaller than one claim is read on
    // the calling thread alone, and starts no thread.
    workers->active_count = workers->worker_count;
    u32 claims = chunk_workers_claim_count(workers, workers->worker_count);
    if (claims < workers->active_count) workers->active_count = claims ? claims : 1;
    // The calling thread is the first worker.
    for (u32 w = 1; w < workers->active_count; w += 1) {
        ChunkWorker *worker = &workers->workers[w];
        worker->thread = platform_thread_start(chunk_workers_thread, worker, CHUNK_WORKERS_STACK_BYTES);
        if (worker->thread == PLATFORM_INVALID_HANDLE) fatal_last_error();
    }
    chunk_workers_run(&workers->workers[0]);
    for (u32 w = 1; w < workers->active_count; w += 1) platform_thread_join(workers->workers[w].thread);
    for (u32 w = 0; w < workers->active_count; w += 1) report->kernel_levels_ran |= workers->tables[w].kernel_levels_ran;
    report->threads_ran = workers->active_count;
    if (workers->stop) {
        report->read_in_order_again = ATTEMPT_READ_AGAIN_TABLE_FULL;
    } else if (!chunk_merge(arena, workers->tables, workers->active_count, result)) {
        report->read_in_order_again = ATTEMPT_READ_AGAIN_MEAN_UNCERTAIN;
    } else {
        return;
    }
    // In order on this thread: Attempt 01's sums, added as it adds them.
    report->kernel_levels_ran |= scan_in_order(station_index_create(arena), workers->kernel_level, file, result);
}
