#include "chunk_temperatures.h"

#include "line_rules.h"

const u64 chunk_temperature_key_masks[64] = {
    0, 0, 0, 0xFFFFFFFFFF000000ull, 0xFFFFFFFFFFFF0000ull, 0xFFFFFFFFFFFFFF00ull,
};

// Every text goes through temperature_parts itself, so an entry's tenths are
// those that Attempt 01's rules give that text.
static void chunk_temperatures_fill(ChunkTemperature *table) {
    for (u32 i = 0; i < TEMPERATURE_TABLE_SIZE; i += 1) table[i] = {CHUNK_TEMPERATURE_NO_KEY, 0};
    for (u32 negative = 0; negative < 2; negative += 1) {
        for (u32 tens = 0; tens <= 10; tens += 1) {
            for (u32 units_tenths = 0; units_tenths < 100; units_tenths += 1) {
                // tens 10: one digit before the point; otherwise two, "0" first included.
                u8 line[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', '\n'};
                u8 text[5];
                u32 length = 0;
                if (negative) text[length++] = '-';
                if (tens < 10) text[length++] = (u8)('0' + tens);
                text[length++] = (u8)('0' + units_tenths / 10);
                text[length++] = '.';
                text[length++] = (u8)('0' + units_tenths % 10);
                line[6 - length] = ';';
                for (u32 j = 0; j < length; j += 1) line[7 - length + j] = text[j];
                u64 word = 0;
                for (u32 j = 0; j < 8; j += 1) word |= (u64)line[j] << (8 * j);
                u64 key = word & chunk_temperature_key_masks[length];
                ChunkTemperature *entry = (ChunkTemperature *)chunk_temperature_entry(table, key);
                // A taken entry would leave this text to the exact path; the
                // multiplier is chosen so that none is.
                if (entry->key != CHUNK_TEMPERATURE_NO_KEY) continue;
                entry->key = key;
                entry->reading = chunk_reading(temperature_tenths(temperature_parts({text, length})));
            }
        }
    }
}

// Made once per process, on the first call; the same for every run after it.
alignas(64) static ChunkTemperature chunk_temperature_entries[TEMPERATURE_TABLE_SIZE];
static bool chunk_temperature_entries_filled;

const ChunkTemperature *chunk_temperature_table() {
    if (!chunk_temperature_entries_filled) {
        chunk_temperatures_fill(chunk_temperature_entries);
        chunk_temperature_entries_filled = true;
    }
    return chunk_temperature_entries;
}
