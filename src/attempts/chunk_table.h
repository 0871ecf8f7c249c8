// The station table of one worker of Attempt 03: it folds the lines of the
// worker's chunks into it, and the tables of all workers are merged at the end
// (chunk_merge.h). Since no table sees the whole file, each keeps every name it
// meets, not only the first 512, with the position of its first line and of
// the lines that gave its minimum and maximum: those decide, across tables,
// what Attempt 01 decides by file order. Sums are exact, in tenths.
#pragma once

#include <emmintrin.h>

#include "../memory/arena.h"
#include "station_index.h"

enum : u32 {
    CHUNK_TABLE_SLOTS = STATION_INDEX_SLOTS,
    // Names one table may hold; past that it is marked overflowed and the
    // attempt reads the file again in order.
    CHUNK_TABLE_NAME_LIMIT = CHUNK_TABLE_SLOTS / 2,
};

// What the per-line path reads and writes, in one cache line. The key is a
// StationIndex key (station_index_key_of).
struct alignas(64) ChunkSlot {
    u8 key[STATION_KEY_BYTES];
    // Of the current chunk alone, so that 64 bits hold it: at most 2^26 / 3
    // lines start in one, each below 2^36 tenths in size.
    s64 sum_tenths;
    f64 min;
    f64 max;
    u64 count;  // 0: the slot is free
};

// What the per-line path leaves alone, by slot.
struct ChunkStation {
    s128 sum_tenths;     // of the chunks flushed
    StringSlice name;    // the whole name as first seen
    u64 first_position;  // byte offsets of line starts
    u64 min_position;
    u64 max_position;
};

struct ChunkTable {
    ChunkSlot *slots;        // CHUNK_TABLE_SLOTS
    ChunkStation *stations;  // CHUNK_TABLE_SLOTS
    u32 *occupied;           // slot numbers in order of claim
    u32 station_count;
    u32 overflowed;          // a name found no room
    const TemperatureEntry *temperatures;
};

// Takes the memory from the arena; chunk_table_clear makes it ready, so that
// the clearing can run on the thread that uses the table.
ChunkTable chunk_table_create(Arena *arena);
void chunk_table_clear(ChunkTable *table);

// A well-formed reading's value in tenths: values of the temperature table lie
// within 100 of zero, so the product is within rounding of a whole number, and
// the conversion in the default rounding mode (to nearest) gives it, with no
// branch on the sign.
static inline s64 chunk_tenths_of_value(f64 value) { return _mm_cvtsd_si64(_mm_set_sd(value * 10.0)); }

// The kernel folds some lines ahead of earlier ones: of equal minima (0.0 and
// -0.0) the one first in the file stays, by position.
__attribute__((noinline)) void chunk_fold_extreme(ChunkTable *table, ChunkSlot *slot, f64 value, u64 position);

// A reading of the line at `position`.
static inline void chunk_fold(ChunkTable *table, ChunkSlot *slot, f64 value, s64 tenths, u64 position) {
    slot->sum_tenths += tenths;
    slot->count += 1;
    if (__builtin_expect(value <= slot->min || value >= slot->max, 0)) chunk_fold_extreme(table, slot, value, position);
}

// Folds a reading by the name alone, probing from its home slot. A new
// non-empty name claims a slot when `claim` is set: claims come in file order,
// so a name's claim is its first line in the table. Without `claim` a new name
// changes nothing and gives false. The empty name is never kept.
bool chunk_table_add(ChunkTable *table, StringSlice name, f64 value, s64 tenths, u64 position, bool claim);

enum : u64 {
    // What chunk_table_add_exact_line gives for a line of a new name that it
    // may not claim.
    CHUNK_LINE_NOT_CLAIMED = ~0ull,
};

// The line at `position` by Attempt 01's rules: the start of the next line, 0
// when no complete line starts there, or CHUNK_LINE_NOT_CLAIMED.
u64 chunk_table_add_exact_line(ChunkTable *table, const u8 *view, u64 size, u64 position, bool claim);

// Moves the chunk's sums into the stations' 128-bit ones; after every chunk.
void chunk_table_flush(ChunkTable *table);
