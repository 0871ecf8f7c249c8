// The temperature table of the lean tally scan (tally/lean_tally_body.h) at a
// kernel level whose bit extraction is one instruction: the tally kernel's
// table (tally_temperatures.h) under the same key, at an index that one
// extraction takes out of the key as it is loaded, so that no byte reversal
// and no copy of the key come before it. The index holds the same bits of
// the key, but the tenths digit is now its highest part: the entries of
// neighbouring readings lie apart, a larger table to keep in the caches for
// two instructions fewer a line.
#pragma once

#include "temperature_keys.h"

enum : u64 {
    // In the key: bit 0, always clear (the byte below the ";" of the longest
    // text, or a cleared byte), so that the extracted bits are an even
    // number, twice the entry's index and so its byte offset over 8; then
    // bits 2 and 3 of byte 2 (";" 0x3B, "-" 0x2D or a cleared byte) and the
    // low halves of byte 3 (a digit, ";" or "-"), byte 4 (the units digit)
    // and byte 6 (the tenths digit).
    LEAN_TEMPERATURE_INDEX_BITS = 0x000F000F0F0C0001ull,
};

enum : u32 { LEAN_TEMPERATURE_ENTRIES = 1u << 14 };

// Made on the first call of lean_temperatures_make (which
// tally_temperatures_make calls), before any kernel runs; the kernels address
// it by its fixed place.
extern TemperatureEntry lean_temperatures[LEAN_TEMPERATURE_ENTRIES];

void lean_temperatures_make();

// The entry at the extracted bits of a key.
static inline const TemperatureEntry *lean_temperature_at(u64 extracted) {
    static_assert(sizeof(TemperatureEntry) == 16, "offset arithmetic");
    return (const TemperatureEntry *)((const u8 *)lean_temperatures + extracted * 8);
}
