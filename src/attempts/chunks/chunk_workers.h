// The file read in chunks by workers on every processor that the process may
// run on, or on as many as an attempt asks for: Attempts 03, 04 and 05. The
// chunks are claimed one after another from a shared offset, many more than
// workers and smaller towards the end, so that a slow processor holds up no
// one; each worker folds its chunks into a chunk table of its own, and the
// calling thread, itself the first worker, joins the others and merges the
// tables (chunk_merge.h). A file of fewer claims than workers starts only as
// many, and one smaller than a claim is read on the calling thread alone.
// Where a station's mean is not certain from its exact sum, or where a table
// cannot hold the file's names, the file is read again on one thread by the
// in-order scan, whose sums are Attempt 01's.
#pragma once

#include "../frame/attempt_frame.h"
#include "chunk_table.h"

enum : u64 {
    // The sums of one chunk stay within the running words.
    CHUNK_WORKERS_CHUNK_BYTES_LIMIT = CHUNK_FLUSH_BYTES,
    // Towards the end of the file the claims shrink to this fraction of a
    // chunk.
    CHUNK_WORKERS_CHUNK_SHRINK = 16,
};

struct ChunkWorkers;

// Folds every complete line that starts in [begin, end) of the file into the
// worker's table and flushes it.
typedef void ChunkWorkersFold(ChunkWorkers *workers, u32 worker, u64 begin, u64 end);

struct ChunkWorker {
    ChunkWorkers *workers;
    u32 number;
    PlatformHandle thread;
};

struct ChunkWorkers {
    ChunkWorkersFold *fold;
    void *attempt;  // the attempt's own state, for its fold
    MappedFile *file;
    // A claim takes chunk_bytes while much of the file is left, and less
    // towards the end, down to tail_bytes (chunk_workers_claim_bytes).
    u64 chunk_bytes;
    u64 tail_bytes;
    u32 kernel_level;
    ChunkWorker *workers;
    ChunkTable *tables;  // one per worker
    u32 worker_count;
    // Of them, those that this file has claims for.
    u32 active_count;
    // Shared between the workers: where the next claim begins.
    u64 next_byte;
    u32 stop;
};

// Set-up outside the reading, from the options' kernel level, workers (0: one
// per processor) and chunk size (0: chunk_bytes; at most
// CHUNK_WORKERS_CHUNK_BYTES_LIMIT). The calling thread's table is cleared
// here, as Attempt 02 sets up its own: a small file is read on that thread
// alone; every other worker clears its own table on its own processor.
// The attempt sets `attempt` afterwards, if its fold needs it.
ChunkWorkers *chunk_workers_prepare(Arena *arena, const AttemptOptions *options, u64 chunk_bytes,
                                    ChunkTableNames names, ChunkWorkersFold *fold);

// An attempt's aggregation (AttemptWork) for the ChunkWorkers that its set-up
// returned: reads the file with the workers into the result table, and
// reports what ran.
void chunk_workers_aggregate(Arena *arena, void *prepared, StationMap *result, MappedFile *file,
                             AttemptReport *report);
