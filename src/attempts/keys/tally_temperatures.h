// The temperature table of the tally kernels at a kernel level whose bit
// extraction is one instruction (SIMD_EXTRACT_BITS_FAST): for every text of
// the forms of temperature_keys.h, what folding it adds to a station's running
// word (chunk_reading), under the same key as chunk_temperatures.h's but at an
// index that one extraction takes out of the key with its bytes reversed. The
// index holds the low bits of the digits and two bits of the byte that tells
// the forms apart, the tenths digit lowest, so that the entries of
// neighbouring readings share cache lines. Keys of other texts land anywhere;
// the entry's key tells. Levels without it look texts up in
// chunk_temperatures.h's multiplicative table.
#pragma once

#include "temperature_keys.h"

enum : u64 {
    // In the reversed key: bit 0, always clear (the line feed's), so that the
    // extracted bits are an even number, twice the entry's index and so its
    // byte offset over 8; then the low halves of byte 1 (the tenths digit),
    // byte 3 (the units digit) and byte 4 (a digit, ";" or "-"), and bits 2
    // and 3 of byte 5 (";" 0x3B, "-" 0x2D or a cleared byte).
    TALLY_TEMPERATURE_INDEX_BITS = 0x00000C0F0F000F01ull,
};

enum : u32 { TALLY_TEMPERATURE_ENTRIES = 1u << 14 };

// The word whose bits under TALLY_TEMPERATURE_INDEX_BITS are a key's index.
static inline u64 tally_temperature_index_word(u64 key) { return __builtin_bswap64(key); }

// Made on the first call of tally_temperatures_make, before any kernel runs;
// the kernels address it by its fixed place.
extern TemperatureEntry tally_temperatures[TALLY_TEMPERATURE_ENTRIES];

void tally_temperatures_make();

// The entry at the extracted bits of a key's index word.
static inline const TemperatureEntry *tally_temperature_at(u64 extracted) {
    static_assert(sizeof(TemperatureEntry) == 16, "offset arithmetic");
    return (const TemperatureEntry *)((const u8 *)tally_temperatures + extracted * 8);
}
