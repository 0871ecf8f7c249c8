#include "chunk_table.h"

#include "../frame/line_rules.h"
#include "../frame/station_map.h"

ChunkTable chunk_table_create(Arena *arena, ChunkTableNames names) {
    ChunkTable table = {};
    table.names = names;
    table.name_limit = names == CHUNK_TABLE_FIRST_NAMES ? (u32)STATION_MAP_CAPACITY : (u32)CHUNK_TABLE_NAME_LIMIT;
    table.slots = arena_push_array_aligned(arena, ChunkSlot, CHUNK_TABLE_SLOTS, 64);
    table.stations = arena_push_array(arena, ChunkStation, CHUNK_TABLE_SLOTS);
    table.occupied = arena_push_array(arena, u32, table.name_limit);
    table.seed = station_key_seed();
    // Made here, before any worker starts; the kernels read it at its fixed
    // place.
    chunk_temperatures_make();
    return table;
}

void chunk_table_clear(ChunkTable *table) {
    // The arena hands out memory that earlier runs have written; the other
    // arrays are written before they are read.
    __builtin_memset(table->slots, 0, sizeof(ChunkSlot) * CHUNK_TABLE_SLOTS);
    table->station_count = 0;
    table->overflowed = 0;
    table->kernel_levels_ran = 0;
    table->probes = 0;
}

void chunk_fold_extreme(ChunkTable *table, ChunkSlot *slot, s64 tenths, f64 value, u64 position) {
    ChunkStation *station = &table->stations[slot - table->slots];
    if (tenths < station->min_tenths || (tenths == station->min_tenths && position < station->min_position)) {
        station->min_tenths = tenths;
        station->min = value;
        station->min_position = position;
    }
    if (tenths > station->max_tenths || (tenths == station->max_tenths && position < station->max_position)) {
        station->max_tenths = tenths;
        station->max = value;
        station->max_position = position;
    }
    chunk_slot_bound(slot, station->min_tenths, station->max_tenths);
}

void chunk_fold_extreme_line(ChunkTable *table, ChunkSlot *slot, const u8 *view, const u8 *line, u64 name_length) {
    const u8 *text = line + name_length + 1;
    u32 text_length = 0;
    while (text[text_length] != '\n') text_length += 1;
    TemperatureParts parts = temperature_parts({text, text_length});
    chunk_fold_extreme(table, slot, temperature_tenths(parts), temperature_value(parts), (u64)(line - view));
}

// The home slot, then the name's way on (station_key_probe_next): since no
// slot is ever freed, a home slot never changes occupant, and the first free
// slot on the way ends the look-up.
bool chunk_table_add(ChunkTable *table, StringSlice name, s64 tenths, f64 value, u64 position, bool claim) {
    u8 key[STATION_KEY_BYTES];
    for (StationKeyProbe probe = station_key_probe_at_home(station_key_of(name, key));;
         station_key_probe_next(&probe, key, name, table->seed)) {
        u32 slot_number = probe.slot;
        table->probes += 1;
        ChunkSlot *slot = &table->slots[slot_number];
        if (slot->taken == 0) {
            // At most half the slots are ever taken, so a free one always
            // ends the probe, after few slots.
            if (name.count == 0) return true;
            bool full = table->station_count == table->name_limit;
            if (full && table->names == CHUNK_TABLE_FIRST_NAMES) return true;
            if (!claim) return false;
            if (full) {
                table->overflowed = 1;
                return true;
            }
            for (u32 i = 0; i < STATION_KEY_BYTES; i += 1) slot->key[i] = key[i];
            slot->running = 0;
            slot->taken = 1;
            chunk_slot_bound(slot, tenths, tenths);
            ChunkStation *station = &table->stations[slot_number];
            station->sum_tenths = tenths;
            station->count = 1;
            station->name = name;
            station->first_position = position;
            station->min_position = position;
            station->max_position = position;
            station->min_tenths = tenths;
            station->max_tenths = tenths;
            station->min = value;
            station->max = value;
            table->occupied[table->station_count] = slot_number;
            table->station_count += 1;
            return true;
        }
        if (station_key_names_equal(slot->key, table->stations[slot_number].name, key, name)) {
            // Off the per-line path: straight into the station.
            table->stations[slot_number].sum_tenths += tenths;
            table->stations[slot_number].count += 1;
            chunk_fold_extreme(table, slot, tenths, value, position);
            return true;
        }
    }
}

u64 chunk_table_add_exact_line(ChunkTable *table, const u8 *view, u64 size, u64 position, bool claim) {
    InputLine line;
    if (!input_line_at(view, size, position, &line)) return 0;
    TemperatureParts parts = temperature_parts(line.temperature);
    if (!chunk_table_add(table, line.name, temperature_tenths(parts), temperature_value(parts), position, claim)) {
        return CHUNK_LINE_NOT_CLAIMED;
    }
    return line.next;
}

static void chunk_table_flush_slot(ChunkTable *table, u32 slot_number) {
    s64 running = table->slots[slot_number].running;
    table->stations[slot_number].count += (u64)running & ((1ull << CHUNK_COUNT_BITS) - 1);
    table->stations[slot_number].sum_tenths += running >> CHUNK_COUNT_BITS;
    table->slots[slot_number].running = 0;
}

void chunk_table_flush(ChunkTable *table, const u8 *view, u64 size, u64 begin, u64 end) {
    if (end - begin >= table->station_count) {
        for (u32 i = 0; i < table->station_count; i += 1) chunk_table_flush_slot(table, table->occupied[i]);
        return;
    }
    // A chunk of fewer bytes than the table has names (the tests' small
    // chunks) touched few of them: the kernel adds a line to a running word
    // only in the home slot of the line's name, so those slots are all that
    // need flushing. A home slot that another name holds is flushed early,
    // which changes nothing.
    InputLine line;
    for (u64 start = input_line_start_from(view, size, begin, end);
         start < end && input_line_at(view, size, start, &line); start = line.next) {
        u8 key[STATION_KEY_BYTES];
        u32 home = station_key_of(line.name, key);
        if (table->slots[home].taken) chunk_table_flush_slot(table, home);
    }
}
