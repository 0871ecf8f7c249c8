// The tables of all workers of Attempt 03 made into Attempt 01's result table.
// Every line of the file was folded by exactly one table, and each table
// claimed its names in file order, so by name: counts and exact sums add up; of
// the minima, the smallest wins, and of equal ones (0.0 and -0.0) the one first
// in the file, by position; likewise the maxima; a station first appears where
// the earliest of its tables' claims lies. The first 512 names by first
// appearance are placed as Attempt 01 places them.
#pragma once

#include "../shared/station_map.h"
#include "chunk_table.h"

// Uses arena memory for the merge, left for the caller to pop with the rest.
// The result's sum is the exact sum rounded once to a double, so the result
// line's mean is the mean of the exact sum.
void chunk_merge(Arena *arena, const ChunkTable *tables, u32 table_count, StationMap *result);
