// The temperature table of Attempt 03's kernels: for every text of the forms
// of temperature_keys.h, what folding it adds to a station's running word
// (chunk_table.h).
#pragma once

#include "temperature_keys.h"

enum : u32 {
    // The low bits of a station's running word count its lines; above them is
    // the sum of their tenths. The lines folded between two flushes start
    // within CHUNK_FLUSH_BYTES, so there are fewer than 2^26 / 6 of the forms
    // ("a;0.0" and its line feed is the shortest): the count never carries
    // into the sum, and the sum, below 2^24 * 999 either way, fits the 40 bits
    // above the count.
    CHUNK_COUNT_BITS = 24,
};

enum : u64 { CHUNK_FLUSH_BYTES = 1ull << 26 };

// One line of `tenths` as it adds to a running word.
static inline s64 chunk_reading(s64 tenths) { return (s64)((u64)tenths << CHUNK_COUNT_BITS) + 1; }

// An entry's integer is the chunk_reading of its text's tenths. Made on the
// first call of chunk_temperatures_make (chunk_table_create); the kernels
// address it by its fixed place.
extern TemperatureTable chunk_temperatures;

void chunk_temperatures_make();

// By the distance from a line's ";" to its line feed (its text's length plus
// one), as the kernels find them, from -64 to 64 (wrapped round when the ";"
// lies after the line feed or either is missing): the mask of
// TEMPERATURE_LINE_KEY_MASKS for that text. The table's index is the distance
// plus a constant, so the kernel needs neither a subtraction nor a wrap.
static inline u64 chunk_temperature_key_mask(u64 distance) { return temperature_line_key_mask((s64)distance - 1); }
