// The checksum of the kernel benches whose kernels fold into a chunk table
// (Attempt 03's and the tally kernels): the stations' counts, exact sums,
// minima and maxima in the order the table claimed them, folded into one
// number per kernel, so that a kernel that goes wrong shows. Read from the
// table itself rather than from a merge, which places nothing when some
// station's mean is not certain (a small file often has one), and so counts
// every line whatever the means.
#pragma once

#include "attempts/chunks/chunk_table.h"

static inline double bench_chunk_checksum(const ChunkTable *table, u64 *lines) {
    double checksum = 0;
    *lines = 0;
    for (u32 i = 0; i < table->station_count; i += 1) {
        const ChunkStation *station = &table->stations[table->occupied[i]];
        checksum = checksum * 1.000001 + (double)station->sum_tenths + station->min * 3 + station->max * 7 +
                   (double)station->count;
        *lines += station->count;
    }
    return checksum;
}
