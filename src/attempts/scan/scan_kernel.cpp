/*
 * Runs the level's kernel over the rest of a file, moves the offset to the first unfolded line,
 * then places the stations.
 */
#include "scan_kernel.h"

#include "../kernels/kernel_sets.h"

u32 scan_in_order(StationIndex *index, u32 level, MappedFile *file, StationMap *result) {
    file->offset = KERNEL_SETS[level]->scan(index, file->view, file->size, file->offset, file->size);
    station_index_place(index, result);
    return index->kernel_levels_ran;
}
