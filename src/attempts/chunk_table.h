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
// StationIndex key (station_index_key_of). The first three fields after it
// cover the current chunk alone, so that they fit: at most 2^26 / 3 lines start
// in one, each below 2^36 tenths in size.
struct alignas(64) ChunkSlot {
    u8 key[STATION_KEY_BYTES];
    s64 sum_tenths;
    f64 min;
    f64 max;
    u32 count;
    // From the chunk's first byte, of the first line of the name in the chunk;
    // ~0 when there is none yet. A slot with count and first_offset 0 is free:
    // a claim sets count, and a flush sets first_offset.
    u32 first_offset;
};

// What the per-line path leaves alone, by slot.
struct ChunkStation {
    s128 sum_tenths;     // of the chunks flushed
    u64 count;           // of the chunks flushed
    StringSlice name;    // the whole name as first seen
    u64 first_position;  // byte offsets of line starts; ~0 until the first flush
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

// Two cursors fold into one table, not in file order between them: of equal
// minima (0.0 and -0.0) the one first in the file stays, by position.
__attribute__((noinline)) void chunk_fold_extreme(ChunkTable *table, ChunkSlot *slot, f64 value, u64 position);

// A reading of the line at `position`, `offset` bytes into the chunk.
static inline void chunk_fold(ChunkTable *table, ChunkSlot *slot, f64 value, s64 tenths, u64 position, u32 offset) {
    slot->sum_tenths += tenths;
    slot->count += 1;
    slot->first_offset = offset < slot->first_offset ? offset : slot->first_offset;
    if (value <= slot->min || value >= slot->max) chunk_fold_extreme(table, slot, value, position);
}

// Folds a reading by the name alone, probing from its home slot; claims a slot
// for a new non-empty name. The empty name is never kept.
void chunk_table_add(ChunkTable *table, StringSlice name, f64 value, s64 tenths, u64 position, u32 offset);

// The line at `position` by Attempt 01's rules: the start of the next line, or
// 0 when no complete line starts there.
u64 chunk_table_add_exact_line(ChunkTable *table, const u8 *view, u64 size, u64 position, u64 chunk_begin);

// Moves the chunk's fields into the stations; after every chunk, whose first
// byte is at chunk_begin.
void chunk_table_flush(ChunkTable *table, u64 chunk_begin);
