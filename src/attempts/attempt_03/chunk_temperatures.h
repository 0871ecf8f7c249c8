// The temperature table of Attempt 03's kernels: for every text of the forms
// d.d, dd.d, -d.d and -dd.d, what folding it adds to a station's running word
// (chunk_table.h). The kernel looks a text up by the 8 bytes that end at its
// line feed, the ";" before the text and the line feed itself included, so
// that one compare tells both that the text is of these forms and that the
// line ends there; any other text takes parse_temperature's rules.
#pragma once

#include "../shared/station_index.h"

enum : u32 {
    // The low bits of a station's running word count its lines; above them is
    // the sum of their tenths. A chunk holds fewer than 2^26 / 6 lines of the
    // forms ("a;0.0" and its line feed is the shortest), so the count never
    // carries into the sum, and the sum, below 2^24 * 999 either way, fits the
    // 40 bits above the count.
    CHUNK_COUNT_BITS = 24,
};

// One line of `tenths` as it adds to a running word.
static inline s64 chunk_reading(s64 tenths) { return (s64)((u64)tenths << CHUNK_COUNT_BITS) + 1; }

struct ChunkTemperature {
    u64 key;  // TEMPERATURE_NO_KEY in a free entry
    s64 reading;
};

// TEMPERATURE_TABLE_SIZE entries, made on the first call; a program that
// scans on several threads makes it before it starts them.
const ChunkTemperature *chunk_temperature_table();
// The same entries at their fixed place, which keeps a register free in the
// kernels' loops.
extern ChunkTemperature chunk_temperature_entries[TEMPERATURE_TABLE_SIZE];

// By the distance from a line's ";" to its line feed (its text's length plus
// one), as the kernels find them, from -64 to 64 (wrapped round when the ";"
// lies after the line feed or either is missing): the mask of
// TEMPERATURE_LINE_KEY_MASKS for that text. The table's index is the distance
// plus a constant, so the kernel needs neither a subtraction nor a wrap.
static inline u64 chunk_temperature_key_mask(u64 distance) { return temperature_line_key_mask((s64)distance - 1); }

// A key of TEMPERATURE_LINE_KEY_MASKS's form, looked up by the length of its
// text (the key of any other length, wrapped round or not, is 0 and found
// nowhere): its entry, which holds it if it is a text of the forms.
static inline const ChunkTemperature *chunk_temperature_entry(const ChunkTemperature *table, u64 key) {
    static_assert(sizeof(ChunkTemperature) == sizeof(TemperatureEntry), "offset arithmetic");
    return (const ChunkTemperature *)((const u8 *)table + temperature_line_entry_offset(key));
}
