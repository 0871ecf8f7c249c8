// The station table of exact sums that the kernels which read the file in
// pieces fold their lines into: each worker of Attempts 03 and 05 has one of
// its own, and the tables are merged at the end (chunk_merge.h); Attempt 04
// folds the whole file into one. Its kernels fold a piece's lines out of file
// order, so each table keeps, with every name, the position of its first line
// and of the lines that gave its minimum and maximum: those decide, across
// cursors and tables, what Attempt 01 decides by file order. Sums are exact,
// in tenths.
#pragma once

#include "../../memory/arena.h"
#include "../keys/chunk_temperatures.h"
#include "../keys/station_key.h"

enum : u32 {
    CHUNK_TABLE_SLOTS = STATION_KEY_HOMES,
    // Names one table of pieces may hold; past that it is marked overflowed
    // and the attempt reads the file again in order.
    CHUNK_TABLE_NAME_LIMIT = CHUNK_TABLE_SLOTS / 2,
};

// Which names a table keeps.
enum ChunkTableNames : u32 {
    // Every name of whatever pieces it is given, up to CHUNK_TABLE_NAME_LIMIT;
    // then it is overflowed.
    CHUNK_TABLE_EVERY_NAME,
    // The first STATION_MAP_CAPACITY names of a file that it is given piece
    // after piece in file order, as Attempt 01 keeps them: the readings of
    // any later name are dropped, by whichever cursor meets them, since every
    // name kept lies before every cursor. It never overflows.
    CHUNK_TABLE_FIRST_NAMES,
};

// What the per-line path reads and writes, in one cache line. The key is a
// station key (station_key_of).
struct alignas(64) ChunkSlot {
    u8 key[STATION_KEY_BYTES];
    // The lines of the current chunk that the kernel folds, as the sum of
    // their chunk_reading: their count and the sum of their tenths.
    s64 running;
    // A reading outside [low_bound, low_bound + bound_span] goes to
    // chunk_fold_extreme: one unsigned compare. The bounds are the minimum's
    // and maximum's readings, except that a zero one is narrowed by one, so
    // that every zero reading goes there too: 0.0 and -0.0 are equal readings
    // of different texts, and the first in the file decides. When both are
    // zero the span, -2, is 0 instead: only low_bound itself, which is no
    // reading, lies within.
    s64 low_bound;
    u64 bound_span;
    u64 taken;  // 0: the slot is free
};
static_assert(sizeof(ChunkSlot) == STATION_KEY_SLOT_BYTES, "home offsets address the slots");

// What the per-line path leaves alone, by slot.
struct ChunkStation {
    s128 sum_tenths;     // of the chunks flushed
    u64 count;           // likewise
    StringSlice name;    // the whole name as first seen
    u64 first_position;  // byte offsets of line starts
    u64 min_position;
    u64 max_position;
    s64 min_tenths;
    s64 max_tenths;
    // The values that Attempt 01 folds for the lines at those positions.
    f64 min;
    f64 max;
};

struct ChunkTable {
    ChunkSlot *slots;        // CHUNK_TABLE_SLOTS
    ChunkStation *stations;  // CHUNK_TABLE_SLOTS
    u32 *occupied;           // slot numbers in order of claim
    u32 station_count;
    u32 name_limit;          // of `names`
    ChunkTableNames names;
    u32 overflowed;          // a name found no room
    u32 kernel_levels_ran;   // a bit (1 << level) for each kernel level that scanned into it
    u64 probes;              // slots that chunk_table_add has read, for the tests
    u64 seed;                // of the names' scattered ways (station_key_probe_next)
};

// Takes the memory from the arena; chunk_table_clear makes it ready, so that
// the clearing can run on the thread that uses the table.
ChunkTable chunk_table_create(Arena *arena, ChunkTableNames names);
void chunk_table_clear(ChunkTable *table);

// The bounds of a minimum and a maximum of `tenths`.
static inline s64 chunk_min_bound(s64 tenths) { return chunk_reading(tenths) + (tenths == 0); }
static inline s64 chunk_max_bound(s64 tenths) { return chunk_reading(tenths) - (tenths == 0); }
static inline void chunk_slot_bound(ChunkSlot *slot, s64 min_tenths, s64 max_tenths) {
    s64 low = chunk_min_bound(min_tenths);
    s64 span = chunk_max_bound(max_tenths) - low;
    slot->low_bound = low;
    slot->bound_span = span < 0 ? 0 : (u64)span;
}

// A reading that may be a new minimum or maximum, `value` being the double
// that Attempt 01 folds for its text. The kernel folds some lines ahead of
// earlier ones: of equal minima (0.0 and -0.0) the one first in the file
// stays, by position; likewise the maxima.
void chunk_fold_extreme(ChunkTable *table, ChunkSlot *slot, s64 tenths, f64 value, u64 position);

// The same for a line that the kernel reads in the view; its ";" lies at
// `name_length` and its line feed within the 33 bytes from its start.
__attribute__((noinline, cold)) void chunk_fold_extreme_line(ChunkTable *table, ChunkSlot *slot, const u8 *view,
                                                             const u8 *line, u64 name_length);

// A line of a text of the forms of temperature_keys.h, whose reading the
// chunk temperature table gives.
static inline void chunk_fold(ChunkTable *table, ChunkSlot *slot, s64 reading, const u8 *view, const u8 *line,
                              u64 name_length) {
    slot->running += reading;
    if (__builtin_expect((u64)(reading - slot->low_bound) > slot->bound_span, 0)) {
        chunk_fold_extreme_line(table, slot, view, line, name_length);
    }
}

// Folds a reading by the name alone, probing from its home slot and then
// along its way (station_key_probe_next). A new non-empty name claims a
// slot when `claim` is set: claims come in file order, so a name's claim is
// its first line in the table. Without `claim` a new name changes nothing and
// gives false, unless the table of the first names is full, which drops it.
// The empty name is never kept.
bool chunk_table_add(ChunkTable *table, StringSlice name, s64 tenths, f64 value, u64 position, bool claim);

// chunk_table_add for a line of the fast form at `line`, its ";" at
// `name_length` and its line feed at `line_feed`, where base + p is the
// file's byte p: the kernels' way for a name not in its home slot.
static inline bool chunk_table_add_fast_line(ChunkTable *table, const u8 *base, const u8 *line, u64 name_length,
                                             u64 line_feed, bool claim) {
    TemperatureParts parts = temperature_parts({line + name_length + 1, (u32)(line_feed - name_length - 1)});
    return chunk_table_add(table, {line, (u32)name_length}, temperature_tenths(parts), temperature_value(parts),
                           (u64)(line - base), claim);
}

enum : u64 {
    // What chunk_table_add_exact_line gives for a line of a new name that it
    // may not claim.
    CHUNK_LINE_NOT_CLAIMED = ~0ull,
};

// The line at `position` by Attempt 01's rules: the start of the next line, 0
// when no complete line starts there, or CHUNK_LINE_NOT_CLAIMED.
u64 chunk_table_add_exact_line(ChunkTable *table, const u8 *view, u64 size, u64 position, bool claim);

// Moves the running words of the chunk that the kernel has just read (the
// lines that start in [begin, end) of the view) into the stations' counts and
// 128-bit sums; after every chunk.
void chunk_table_flush(ChunkTable *table, const u8 *view, u64 size, u64 begin, u64 end);
