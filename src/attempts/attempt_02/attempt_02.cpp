/*
 * Prepares a station index and a kernel level in the arena, then hands both to the in-order scan
 * along with the file and result map.
 */
#include "attempt_02.h"

#include "../scan/scan_kernel.h"

struct Attempt02Run {
    StationIndex *index;
    u32 kernel_level;
};

static void *attempt_02_prepare(Arena *arena, const AttemptOptions *options) {
    // The arena must not be popped past this before the aggregate has run.
    Attempt02Run *run = (Attempt02Run *)arena_push(arena, sizeof(Attempt02Run));
    // The first run asks the processor; every later one has the answer.
    run->kernel_level = kernel_level_resolve(options->kernel_level);
    run->index = station_index_create(arena);
    return run;
}

static void attempt_02_aggregate(Arena *arena, void *prepared, StationMap *result, MappedFile *file,
                                 AttemptReport *report) {
    (void)arena;
    Attempt02Run *run = (Attempt02Run *)prepared;
    // Or-ed in, so that bits already set in the report stay.
    report->kernel_levels_ran |= scan_in_order(run->index, run->kernel_level, file, result);
}

const AttemptWork attempt_02_work = {attempt_02_prepare, attempt_02_aggregate};
