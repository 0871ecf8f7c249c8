#include "station_index.h"

#include "line_rules.h"

static void *station_index_push_zeroed(Arena *arena, u64 size, u64 alignment) {
    u8 *bytes = (u8 *)arena_push(arena, size + alignment);
    bytes += (alignment - ((u64)bytes & (alignment - 1))) & (alignment - 1);
    // The arena hands out memory that earlier runs have written.
    __builtin_memset(bytes, 0, size);
    return bytes;
}

// Lengths -65 to 2, then 3, 4 and 5; the rest zero.
const u64 TEMPERATURE_LINE_KEY_MASKS[129] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xFFFFFFFFFF000000ull, 0xFFFFFFFFFFFF0000ull, 0xFFFFFFFFFFFFFF00ull,
};
static_assert(TEMPERATURE_LINE_KEY_MASK_ZERO + 3 == 4 * 17, "the three masks follow the 68 zeros");

void temperature_forms_each(TemperatureFormVisit *visit, void *context) {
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
                for (u32 i = 0; i < length; i += 1) line[7 - length + i] = text[i];
                u64 word = 0;
                for (u32 i = 0; i < 8; i += 1) word |= (u64)line[i] << (8 * i);
                visit(context, {text, length}, word & temperature_line_key_mask(length));
            }
        }
    }
}

// Every text goes through parse_temperature itself, so an entry's value is the
// very double that Attempt 01 folds for that text.
static void temperature_table_add(void *context, StringSlice text, u64 key) {
    TemperatureEntry *entry = (TemperatureEntry *)((u8 *)context + temperature_line_entry_offset(key));
    // A taken entry would leave this text to the exact path; the multiplier is
    // chosen so that none is.
    if (entry->text != TEMPERATURE_NO_KEY) return;
    *entry = {key, parse_temperature(text)};
}

// Made once per process, on the first call; the same for every run after it.
alignas(64) TemperatureEntry temperature_line_entries[TEMPERATURE_TABLE_SIZE];
static bool temperature_entries_filled;

const TemperatureEntry *temperature_table() {
    if (!temperature_entries_filled) {
        for (TemperatureEntry &entry : temperature_line_entries) entry = {TEMPERATURE_NO_KEY, 0.0};
        temperature_forms_each(temperature_table_add, temperature_line_entries);
        temperature_entries_filled = true;
    }
    return temperature_line_entries;
}

StationIndex *station_index_create(Arena *arena) {
    StationIndex *index = (StationIndex *)station_index_push_zeroed(arena, sizeof(StationIndex), 8);
    index->slots = (StationIndexSlot *)station_index_push_zeroed(arena, sizeof(StationIndexSlot) * STATION_INDEX_SLOTS,
                                                                 64);
    index->names = (StringSlice *)station_index_push_zeroed(arena, sizeof(StringSlice) * STATION_INDEX_SLOTS, 8);
    index->first_seen = (u32 *)station_index_push_zeroed(arena, sizeof(u32) * STATION_MAP_CAPACITY, 8);
    temperature_table();
    index->notes = (ScanNote *)arena_push(arena, sizeof(ScanNote) * SCAN_NOTES);
    return index;
}

bool station_index_keys_equal(const u8 *a, const u8 *b) {
    u8 difference = 0;
    for (u32 i = 0; i < STATION_KEY_BYTES; i += 1) difference |= (u8)(a[i] ^ b[i]);
    return difference == 0;
}

void station_index_add(StationIndex *index, const u8 *key, StringSlice name, u32 home, f64 value) {
    for (u32 step = 0, slot_number = home; step < STATION_INDEX_SLOTS;
         step += 1, slot_number = (slot_number + 1) & (STATION_INDEX_SLOTS - 1)) {
        StationIndexSlot *slot = &index->slots[slot_number];
        if (slot->count == 0) {
            // The table holds at most 512 names, so a free slot always ends the probe.
            if (name.count == 0 || index->station_count == STATION_MAP_CAPACITY) return;
            for (u32 i = 0; i < STATION_KEY_BYTES; i += 1) slot->key[i] = key[i];
            slot->count = 1;
            slot->sum = value;
            slot->min = value;
            slot->negated_max = -value;
            index->names[slot_number] = name;
            index->first_seen[index->station_count] = slot_number;
            index->station_count += 1;
            return;
        }
        if (!station_index_keys_equal(slot->key, key)) continue;
        if (name.count >= STATION_KEY_BYTES && !slices_equal(index->names[slot_number], name)) continue;
        station_index_fold(slot, value);
        return;
    }
}

static u64 station_index_key_word(const u8 *key) {
    u64 value = 0;
    for (u32 i = 0; i < 8; i += 1) value |= (u64)key[i] << (8 * i);
    return value;
}

u32 station_index_key_of(StringSlice name, u8 *key) {
    for (u32 i = 0; i < STATION_KEY_BYTES; i += 1) key[i] = 0;
    u32 kept = name.count < STATION_KEY_BYTES ? name.count : STATION_KEY_BYTES;
    for (u32 i = 0; i < kept; i += 1) key[i] = name.bytes[i];
    if (name.count < STATION_KEY_BYTES) key[name.count] = ';';
    return (u32)(station_index_home_offset(station_index_key_word(key), name.count) / sizeof(StationIndexSlot));
}

void station_index_add_name(StationIndex *index, StringSlice name, f64 value) {
    u8 key[STATION_KEY_BYTES];
    u32 home = station_index_key_of(name, key);
    station_index_add(index, key, name, home, value);
}

void station_index_place(const StationIndex *index, StationMap *result) {
    for (u32 order = 0; order < index->station_count; order += 1) {
        u32 slot_number = index->first_seen[order];
        const StationIndexSlot *slot = &index->slots[slot_number];
        StringSlice name = index->names[slot_number];
        // A new name: it claims the slot that Attempt 01 gave it when it was
        // first seen, since the names before it hold the same slots as there.
        StationStats *stats = station_map_upsert_wrapped(result, &name, hash_station_name(name), slot->sum);
        stats->count = (u64)slot->count;
        stats->sum = slot->sum;
        stats->min = slot->min;
        stats->max = -slot->negated_max;
    }
}
