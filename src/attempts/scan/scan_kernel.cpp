#include "scan_kernel.h"

ScanKernelFunction *const SCAN_KERNELS[KERNEL_LEVEL_COUNT] = {scan_kernel_avx2, scan_kernel_baseline};

u32 scan_in_order(StationIndex *index, u32 level, MappedFile *file, StationMap *result) {
    file->offset = SCAN_KERNELS[level](index, file->view, file->size, file->offset, file->size);
    station_index_place(index, result);
    return index->kernel_levels_ran;
}
