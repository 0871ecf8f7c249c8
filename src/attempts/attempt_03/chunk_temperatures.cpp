#include "chunk_temperatures.h"

#include "../shared/line_rules.h"

// Every text goes through temperature_parts itself, so an entry's tenths are
// those that Attempt 01's rules give that text.
static void chunk_temperatures_add(void *context, StringSlice text, u64 key) {
    ChunkTemperature *entry = (ChunkTemperature *)chunk_temperature_entry((ChunkTemperature *)context, key);
    // A taken entry would leave this text to the exact path; the multiplier is
    // chosen so that none is.
    if (entry->key != TEMPERATURE_NO_KEY) return;
    entry->key = key;
    entry->reading = chunk_reading(temperature_tenths(temperature_parts(text)));
}

static void chunk_temperatures_fill(ChunkTemperature *table) {
    for (u32 i = 0; i < TEMPERATURE_TABLE_SIZE; i += 1) table[i] = {TEMPERATURE_NO_KEY, 0};
    temperature_forms_each(chunk_temperatures_add, table);
}

// Made once per process, on the first call; the same for every run after it.
alignas(64) ChunkTemperature chunk_temperature_entries[TEMPERATURE_TABLE_SIZE];
static bool chunk_temperature_entries_filled;

const ChunkTemperature *chunk_temperature_table() {
    if (!chunk_temperature_entries_filled) {
        chunk_temperatures_fill(chunk_temperature_entries);
        chunk_temperature_entries_filled = true;
    }
    return chunk_temperature_entries;
}
