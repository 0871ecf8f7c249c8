// The station table of the fast attempts: a power-of-two open-addressing table
// keyed by a name's first bytes, one cache line per station with everything the
// per-line path reads and writes. It keeps the first 512 distinct non-empty
// names in order of first appearance, as Attempt 01's table does, and at the end
// places them into a 512-slot StationMap where Attempt 01 would have them.
#pragma once

#include <emmintrin.h>

#include "../../memory/arena.h"
#include "station_map.h"

enum : u32 {
    // The names shorter than this are keyed by their bytes and the ";" after
    // them; longer ones by their first bytes, with the rest compared apart.
    STATION_KEY_BYTES = 32,
    STATION_INDEX_SLOT_BITS = 13,
    STATION_INDEX_SLOTS = 1u << STATION_INDEX_SLOT_BITS,
    TEMPERATURE_TABLE_SIZE = 1u << 12,
    // The scan's second cursor takes spans of this many bytes, and notes at most
    // SCAN_NOTES lines of one: lines of the fast form have at least 6 bytes.
    SCAN_SPAN_BYTES = 32768,
    SCAN_NOTES = SCAN_SPAN_BYTES / 6 + 8,
};

// A name shorter than STATION_KEY_BYTES followed by its ";" and zeros, or the
// first STATION_KEY_BYTES bytes of a longer name. No name is a prefix of another
// in this form, and a short key never equals a long one: only the short ones
// hold a ";".
//
// The figures are two pairs that a line folds with one add and one strict
// minimum: the count (a double, exact up to 2^53 lines) beside the sum, and the
// minimum beside the negated maximum (-value < -max exactly when value > max).
struct alignas(64) StationIndexSlot {
    u8 key[STATION_KEY_BYTES];
    f64 count;  // 0: the slot is free
    f64 sum;
    f64 min;
    f64 negated_max;
};

// A well-formed temperature text as a key of temperature_line_lookup, and the exact
// value that parse_temperature makes of it.
struct TemperatureEntry {
    u64 text;  // TEMPERATURE_NO_KEY in a free entry
    f64 value;
};

enum : u64 {
    // No key has a non-zero lowest byte, and the key of a text of any other
    // length is 0, which a free entry does not hold either.
    TEMPERATURE_NO_KEY = ~0ull,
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
    ScanNote *notes;  // SCAN_NOTES, the scan's own
};

// Takes the table from the arena and fills it in; it stays there for the caller
// to pop. The first call in a process also makes the temperature table, so a
// program that scans on several threads makes one here before it starts them.
StationIndex *station_index_create(Arena *arena);

// The temperature texts of the common forms and their values, TEMPERATURE_TABLE_SIZE
// entries keyed with the line feed after them (temperature_line_lookup), made on
// the first call. Attempt 02's scan addresses it by its fixed place,
// temperature_line_entries, which keeps a register free in its loop.
const TemperatureEntry *temperature_table();
extern TemperatureEntry temperature_line_entries[TEMPERATURE_TABLE_SIZE];

// Chosen by search among odd multipliers: it gives each of the generator's 413
// stations a home slot of its own, so that none of them waits on a second probe.
static const u64 STATION_INDEX_MULTIPLIER = 0x9994d0fcedb1837dull;

// The home slot of a key from its first 8 bytes as a little-endian word, and
// the name's length, as a byte offset into the slots.
static inline u64 station_index_home_offset(u64 word0, u64 length) {
    static_assert(sizeof(StationIndexSlot) == 64, "offset arithmetic");
    return (((word0 + length) * STATION_INDEX_MULTIPLIER) >> (64 - STATION_INDEX_SLOT_BITS - 6)) &
           ((STATION_INDEX_SLOTS - 1) << 6);
}

static inline void station_index_fold(StationIndexSlot *slot, f64 value) {
    // The same additions in the same order as Attempt 01, and the same strict
    // comparisons: of two equal readings, 0.0 and -0.0 included, the first
    // stays (minpd keeps its second operand unless the first is less).
    __m128d counted = _mm_add_pd(_mm_set_pd(value, 1.0), _mm_load_pd(&slot->count));
    __m128d bounded = _mm_min_pd(_mm_set_pd(-value, value), _mm_load_pd(&slot->min));
    _mm_store_pd(&slot->count, counted);
    _mm_store_pd(&slot->min, bounded);
}

// Folds a reading of the name whose key (STATION_KEY_BYTES bytes) and home slot
// (a slot number) are given, probing from the home slot: a known name's slot takes it, a new
// name claims a free slot while fewer than 512 names are kept, anything else
// drops it. The empty name is never kept.
void station_index_add(StationIndex *index, const u8 *key, StringSlice name, u32 home, f64 value);

// The same for a name with nothing known but its bytes; reads none outside them.
void station_index_add_name(StationIndex *index, StringSlice name, f64 value);

// A name's key (STATION_KEY_BYTES bytes written to `key`) and its home slot.
u32 station_index_key_of(StringSlice name, u8 *key);

// Whether two keys of STATION_KEY_BYTES bytes are the same; names of
// STATION_KEY_BYTES or more bytes are the same only if their whole bytes are too.
bool station_index_keys_equal(const u8 *a, const u8 *b);

// Places every kept station, in order of first appearance, into the fresh result
// table by djb2 and the wrap-around probe, with its statistics.
void station_index_place(const StationIndex *index, StationMap *result);

// ---- the temperature table ---------------------------------------------------

// Every temperature text of the forms d.d, dd.d, -d.d and -dd.d (no other
// byte), with the ";" before it and the line feed after it, as it lies in the
// top bytes of the 8 bytes that end at the line feed (a little-endian word),
// the bytes below it cleared. Another text of the same length gives another
// key, a key holds its length (its lowest byte kept is the ";"), and a text
// that no line feed follows is no key. By the text's length, from -65 to 63
// (wrapped round when negative, as when the ";" lies after the line feed), the
// mask of those bytes: zero for all but lengths 3, 4 and 5. The table holds the
// mask of a length at length + TEMPERATURE_LINE_KEY_MASK_ZERO, so that a scan
// whose ";" and line feed indexes lie within 0 to 64 takes the mask without
// folding the length into range first.
enum : u64 { TEMPERATURE_LINE_KEY_MASK_ZERO = 65 };
extern const u64 TEMPERATURE_LINE_KEY_MASKS[129];

static inline u64 temperature_line_key_mask(s64 length) {
    return TEMPERATURE_LINE_KEY_MASKS[length + (s64)TEMPERATURE_LINE_KEY_MASK_ZERO];
}

// Found by search: this multiplier sends the 2,200 keys of those forms to
// 2,200 different entries of the table (the top 12 bits of the product), which
// the tests check. The keys' lowest byte is zero, so the search could look at
// them a byte lower, with the multiplier a byte lower too.
static const u64 TEMPERATURE_LINE_KEY_MULTIPLIER = 0x69983a798b897f5full << 8;

// The byte offset of a key's entry in a table of TEMPERATURE_TABLE_SIZE entries
// of 16 bytes.
static inline u64 temperature_line_entry_offset(u64 key) {
    static_assert(sizeof(TemperatureEntry) == 16 && TEMPERATURE_TABLE_SIZE == 1u << 12, "offset arithmetic");
    return ((key * TEMPERATURE_LINE_KEY_MULTIPLIER) >> 48) & 0xFFF0;
}

// Calls visit for each of the 2,200 texts of the forms above with its key.
typedef void TemperatureFormVisit(void *context, StringSlice text, u64 key);
void temperature_forms_each(TemperatureFormVisit *visit, void *context);

// The exact value of a text of `length` bytes (the distance from its ";" to its
// line feed, wrapping round when the ";" lies after it, from -65 to 63) from
// the 8 bytes that end at the byte after it. False when the text is not of the
// forms above or that byte is no line feed: it then takes parse_temperature's
// rules. No length is checked apart: the key of any other length is 0.
static inline bool temperature_line_lookup(u64 line8, u64 length, f64 *value) {
    u64 key = line8 & temperature_line_key_mask(length);
    const TemperatureEntry *entry =
        (const TemperatureEntry *)((const u8 *)temperature_line_entries + temperature_line_entry_offset(key));
    if (entry->text != key) return false;
    *value = entry->value;
    return true;
}
