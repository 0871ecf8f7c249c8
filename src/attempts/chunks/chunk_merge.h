// The tables of all workers of Attempt 03 made into Attempt 01's result table.
// Every line of the file was folded by exactly one table, and each table
// claimed its names in file order, so by name: counts and exact sums add up; of
// the minima, the smallest wins, and of equal ones (0.0 and -0.0) the one first
// in the file, by position; likewise the maxima; a station first appears where
// the earliest of its tables' claims lies. The first 512 names by first
// appearance are placed as Attempt 01 places them.
//
// What is not known without the file's order is Attempt 01's double sum, added
// in file order. The mean certificate (mean_certificate.h) tells from a
// station's count, exact sum and largest reading whether every sum that those
// additions could give prints the same mean, and gives a sum that prints it.
#pragma once

#include "../frame/station_map.h"
#include "chunk_table.h"

// Uses arena memory for the merge, left for the caller to pop with the rest.
// When every placed station's mean is certain, places them all, each with the
// certificate's sum, and returns true; otherwise places nothing and returns
// false, and the caller takes the sums added in file order.
bool chunk_merge(Arena *arena, const ChunkTable *tables, u32 table_count, StationMap *result);
