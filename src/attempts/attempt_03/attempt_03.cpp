#include "attempt_03.h"

#include "../../platform/console.h"
#include "../../platform/platform.h"
#include "../shared/scan_kernel.h"
#include "chunk_kernel.h"
#include "chunk_merge.h"

enum : u64 {
    // The scan's frames are small; a fatal error formats its message on the
    // stack of the thread that fails, a signal handler's frame included.
    ATTEMPT_03_STACK_BYTES = 256 * 1024,
};

static_assert(ATTEMPT_03_CHUNK_BYTES <= ATTEMPT_03_CHUNK_BYTES_LIMIT, "a chunk's sums must fit 64 bits");

struct Attempt03Run;

struct Attempt03Worker {
    Attempt03Run *run;
    ChunkTable *table;
    PlatformHandle thread;
};

struct Attempt03Run {
    const u8 *view;
    u64 size;
    bool mapped;  // the view is a mapping of the file
    // A claim takes chunk_bytes while much of the file is left, and less
    // towards the end, down to tail_bytes (attempt_03_claim_bytes).
    u64 chunk_bytes;
    u64 tail_bytes;
    u32 kernel_level;
    ChunkKernelFunction *kernel;
    Attempt03Worker *workers;
    u32 worker_count;
    // Of them, those that this file has claims for (attempt_03_claim_count).
    u32 active_count;
    ChunkTable *tables;  // one per worker
    // Shared between the workers: where the next claim begins.
    u64 next_byte;
    u32 stop;
};

// The size of the next claim when `left` bytes are unclaimed: a chunk while
// much is left, then half of each worker's even share of the rest, so that
// the last claims are small and the workers end close together; never less
// than tail_bytes.
static u64 attempt_03_claim_bytes(const Attempt03Run *run, u64 left) {
    u64 share = left / (2 * (u64)run->active_count);
    u64 bytes = share < run->chunk_bytes ? share : run->chunk_bytes;
    // Multiples of the tool's tail_bytes, 1 MiB, keep the claims' ends on page
    // boundaries, so that every page of a claim is dropped after it.
    bytes -= bytes % run->tail_bytes;
    if (bytes < run->tail_bytes) bytes = run->tail_bytes;
    return bytes < left ? bytes : left;
}

// How many claims the file makes, counted up to `limit`. The sizes depend only
// on what is left, so the count is known before any worker starts. Fewer
// claims than workers are all of the smallest size (the even share is below
// it), so with as many workers as claims they stay the same claims.
static u32 attempt_03_claim_count(const Attempt03Run *run, u32 limit) {
    u32 count = 0;
    for (u64 at = 0; at < run->size && count < limit; count += 1) at += attempt_03_claim_bytes(run, run->size - at);
    return count;
}

// Claims the next bytes of the file: false when none are left.
static bool attempt_03_claim(Attempt03Run *run, u64 *begin, u64 *end) {
    u64 at = __atomic_load_n(&run->next_byte, __ATOMIC_RELAXED);
    for (;;) {
        if (at >= run->size) return false;
        u64 next = at + attempt_03_claim_bytes(run, run->size - at);
        // A failed exchange leaves the current offset in `at`.
        if (__atomic_compare_exchange_n(&run->next_byte, &at, next, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
            *begin = at;
            *end = next;
            return true;
        }
    }
}

static void attempt_03_worker_run(void *argument) {
    Attempt03Worker *worker = (Attempt03Worker *)argument;
    Attempt03Run *run = worker->run;
    ChunkTable *table = worker->table;
    for (;;) {
        if (__atomic_load_n(&run->stop, __ATOMIC_RELAXED)) return;
        u64 begin, end;
        if (!attempt_03_claim(run, &begin, &end)) return;
        run->kernel(table, run->view, run->size, begin, end);
        // Unmapping the whole view at the end would clear every page's entry
        // on one thread: each worker clears its own chunks' now. Bytes that
        // are not a file's mapping (the tests') would not come back.
        if (run->mapped) platform_mapping_drop(run->view + begin, end - begin);
        chunk_table_flush(table, run->view, run->size, begin, end);
        // The rest would be read again anyway.
        if (table->overflowed) __atomic_store_n(&run->stop, 1, __ATOMIC_RELAXED);
    }
}

// A started worker: it clears its own table on its own processor first.
static void attempt_03_worker_thread(void *argument) {
    chunk_table_clear(((Attempt03Worker *)argument)->table);
    attempt_03_worker_run(argument);
}

static void *attempt_03_prepare(Arena *arena, const AttemptOptions *options) {
    Attempt03Run *run = (Attempt03Run *)arena_push_zero(arena, sizeof(Attempt03Run));
    run->worker_count = options->workers ? options->workers : platform_processor_count();
    u64 chunk_bytes = options->chunk_bytes ? options->chunk_bytes : ATTEMPT_03_CHUNK_BYTES;
    run->chunk_bytes = chunk_bytes < ATTEMPT_03_CHUNK_BYTES_LIMIT ? chunk_bytes : ATTEMPT_03_CHUNK_BYTES_LIMIT;
    run->tail_bytes = run->chunk_bytes / ATTEMPT_03_CHUNK_SHRINK ? run->chunk_bytes / ATTEMPT_03_CHUNK_SHRINK : 1;
    // The first run asks the processor; every later one has the answer.
    run->kernel_level = kernel_level_resolve(options->kernel_level);
    run->kernel = CHUNK_KERNELS[run->kernel_level];
    run->workers = (Attempt03Worker *)arena_push(arena, sizeof(Attempt03Worker) * run->worker_count);
    run->tables = (ChunkTable *)arena_push(arena, sizeof(ChunkTable) * run->worker_count);
    for (u32 w = 0; w < run->worker_count; w += 1) {
        run->tables[w] = chunk_table_create(arena);
        run->workers[w].run = run;
        run->workers[w].table = &run->tables[w];
    }
    // The calling thread's table is set up here, outside the reading, as
    // Attempt 02 sets up its own: a small file is read on that thread alone.
    chunk_table_clear(&run->tables[0]);
    return run;
}

static void attempt_03_aggregate(Arena *arena, void *prepared, StationMap *result, MappedFile *file,
                                 AttemptReport *report) {
    Attempt03Run *run = (Attempt03Run *)prepared;
    run->view = file->view;
    run->size = file->size;
    run->mapped = file->mapping != 0;
    run->next_byte = 0;
    run->stop = 0;
    // No more workers than claims: a file smaller than one claim is read on
    // the calling thread alone, and starts no thread.
    run->active_count = run->worker_count;
    u32 claims = attempt_03_claim_count(run, run->worker_count);
    if (claims < run->active_count) run->active_count = claims ? claims : 1;
    // The calling thread is the first worker.
    for (u32 w = 1; w < run->active_count; w += 1) {
        Attempt03Worker *worker = &run->workers[w];
        worker->thread = platform_thread_start(attempt_03_worker_thread, worker, ATTEMPT_03_STACK_BYTES);
        if (worker->thread == PLATFORM_INVALID_HANDLE) fatal_last_error();
    }
    attempt_03_worker_run(&run->workers[0]);
    for (u32 w = 1; w < run->active_count; w += 1) platform_thread_join(run->workers[w].thread);
    for (u32 w = 0; w < run->active_count; w += 1) report->kernel_levels_ran |= run->tables[w].kernel_levels_ran;
    report->threads_ran = run->active_count;
    if (run->stop) {
        report->read_in_order_again = ATTEMPT_READ_AGAIN_TABLE_FULL;
    } else if (!chunk_merge(arena, run->tables, run->active_count, result)) {
        report->read_in_order_again = ATTEMPT_READ_AGAIN_MEAN_UNCERTAIN;
    } else {
        return;
    }
    // In order on this thread: Attempt 01's sums, added as it adds them.
    report->kernel_levels_ran |= scan_in_order(station_index_create(arena), run->kernel_level, file, result);
}

const AttemptWork attempt_03_work = {attempt_03_prepare, attempt_03_aggregate};
