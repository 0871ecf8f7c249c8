#include "station_index.h"

#include "../keys/scan_temperatures.h"
#include "../simd/simd_baseline.h"

StationIndex *station_index_create(Arena *arena) {
    StationIndex *index = arena_push_array_zero(arena, StationIndex, 1);
    index->slots = arena_push_array_aligned_zero(arena, StationIndexSlot, STATION_INDEX_SLOTS, 64);
    index->names = arena_push_array_zero(arena, StringSlice, STATION_INDEX_SLOTS);
    index->first_seen = arena_push_array_zero(arena, u32, STATION_MAP_CAPACITY);
    scan_temperatures_make();
    index->notes = arena_push_array(arena, ScanNote, SCAN_NOTES);
    index->seed = station_key_seed();
    return index;
}

// The home slot, then the name's way on (station_key_probe_next): since no
// slot is ever freed, a home slot never changes occupant, and the first free
// slot on the way ends the look-up.
void station_index_add(StationIndex *index, const u8 *key, StringSlice name, u32 home, f64 value) {
    for (StationKeyProbe probe = station_key_probe_at_home(home);;
         station_key_probe_next(&probe, key, name, index->seed)) {
        u32 slot_number = probe.slot;
        index->probes += 1;
        StationIndexSlot *slot = &index->slots[slot_number];
        if (slot->count == 0) {
            // At most 512 of the slots are ever taken, so a free one always
            // ends the probe, after few slots.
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
        if (station_key_names_equal(slot->key, index->names[slot_number], key, name)) {
            simd_fold_pairs(&slot->count, value);
            return;
        }
    }
}

void station_index_add_name(StationIndex *index, StringSlice name, f64 value) {
    u8 key[STATION_KEY_BYTES];
    u32 home = station_key_of(name, key);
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
