// The station table of the in-order scan (scan_kernel.h), which is Attempt 02
// and Attempt 03's second reading: a power-of-two open-addressing table of
// station keys (station_key.h), one cache line per station with everything the
// per-line path reads and writes. It keeps the first 512 distinct non-empty
// names in order of first appearance, as Attempt 01's table does, and at the end
// places them into a 512-slot StationMap where Attempt 01 would have them.
#pragma once

#include "../../memory/arena.h"
#include "../keys/station_key.h"
#include "../frame/station_map.h"

enum : u32 { STATION_INDEX_SLOTS = STATION_KEY_HOMES };

// The figures are two pairs that a line folds with one add and one strict
// minimum (simd_fold_pairs): the count (a double, exact up to 2^53 lines) beside
// the sum, and the minimum beside the negated maximum (-value < -max exactly
// when value > max).
struct alignas(64) StationIndexSlot {
    u8 key[STATION_KEY_BYTES];
    f64 count;  // 0: the slot is free
    f64 sum;
    f64 min;
    f64 negated_max;
};
static_assert(sizeof(StationIndexSlot) == STATION_KEY_SLOT_BYTES, "home offsets address the slots");

enum : u64 {
    // The scan's second cursor takes spans of this many bytes, and notes at most
    // SCAN_NOTES lines of one: lines of the fast form have at least 6 bytes.
    SCAN_SPAN_BYTES = 32768,
    SCAN_NOTES = SCAN_SPAN_BYTES / 6 + 8,
};

// A line that the scan's second cursor has read ahead, folded once the first
// cursor reaches it.
struct ScanNote {
    StationIndexSlot *slot;
    f64 value;
};

struct StationIndex {
    StationIndexSlot *slots;  // STATION_INDEX_SLOTS, zero-filled at the start
    StringSlice *names;       // per slot: the whole name as first seen
    u32 *first_seen;          // slot numbers in order of first appearance
    u32 station_count;        // at most STATION_MAP_CAPACITY
    ScanNote *notes;          // SCAN_NOTES, the scan's own (scan_kernel.h)
    u32 kernel_levels_ran;    // a bit (1 << level) for each kernel level that scanned into it
    u64 probes;               // slots that station_index_add has read, for the tests
    u64 seed;                 // of the names' scattered ways (station_key_probe_next)
};

// Takes the table from the arena and fills it in; it stays there for the caller
// to pop. The first call in a process also makes the scan's temperature table,
// so a program that scans on several threads makes one here before it starts
// them.
StationIndex *station_index_create(Arena *arena);

// Folds a reading of the name whose key (STATION_KEY_BYTES bytes) and home slot
// (a slot number) are given, probing from the home slot and then along the
// name's way (station_key_probe_next): a known name's slot takes it,
// a new name claims a free slot while fewer than 512 names are kept, anything
// else drops it. The empty name is never kept.
void station_index_add(StationIndex *index, const u8 *key, StringSlice name, u32 home, f64 value);

// The same for a name with nothing known but its bytes; reads none outside them.
void station_index_add_name(StationIndex *index, StringSlice name, f64 value);

// Places every kept station, in order of first appearance, into the fresh result
// table by djb2 and the wrap-around probe, with its statistics.
void station_index_place(const StationIndex *index, StationMap *result);
