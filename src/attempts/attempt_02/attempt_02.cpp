#include "attempt_02.h"

#include "../shared/scan_kernel.h"

static void *attempt_02_prepare(Arena *arena) {
    // The first call asks the processor; every later one has the answer.
    scan_kernel_selected();
    return station_index_create(arena);
}

static void attempt_02_aggregate(Arena *arena, void *prepared, StationMap *result, MappedFile *file) {
    (void)arena;
    StationIndex *index = (StationIndex *)prepared;
    file->offset = scan_kernel_selected()->scan(index, file->view, file->size, file->offset, file->size);
    station_index_place(index, result);
}

const AttemptWork attempt_02_work = {attempt_02_prepare, attempt_02_aggregate};

void attempt_02(Arena *arena, AttemptTimings *timings, u32 silent) {
    attempt_frame_run(arena, timings, silent, &attempt_02_work);
}
