// Per-station statistics in a fixed open-addressing table with linear probing.
// Names are not copied: each record points into the mapped input file.
#pragma once

#include "../../memory/arena.h"
#include "../../platform/string_slice.h"

enum : u32 { STATION_MAP_CAPACITY = 512 };

struct StationStats {
    StringSlice name;  // a byte count of 0 marks a free slot
    u32 hash;
    u64 count;
    f64 sum;
    f64 min;
    f64 max;
};

struct StationMap {
    StationStats *slots;
    u32 capacity;
};

// Takes the records from the arena and zero-fills them: the arena hands out
// memory that earlier runs have written. They stay in the arena for the caller
// to pop.
StationMap station_map_create(Arena *arena);

// Probes slots from..to-1 for the name, folding the value into its record or
// claiming the first free slot. Null when the range holds neither. Inline: it
// runs once per input line.
static inline StationStats *station_map_upsert(StationMap *map, u32 from, u32 to, const StringSlice *name,
                                               u32 hash, f64 value) {
    for (u32 index = from; index < to; index += 1) {
        StationStats *slot = &map->slots[index];
        if (slot->name.count == 0) {
            slot->name = *name;
            slot->hash = hash;
            slot->count = 1;
            slot->sum = value;
            slot->min = value;
            slot->max = value;
            return slot;
        }
        if (slot->hash != hash) continue;
        if (slot->name.count != name->count) continue;
        u32 byte = 0;
        while (byte < name->count && slot->name.bytes[byte] == name->bytes[byte]) byte += 1;
        if (byte != name->count) continue;
        slot->count += 1;
        slot->sum += value;
        if (value < slot->min) slot->min = value;
        if (value > slot->max) slot->max = value;
        return slot;
    }
    return 0;
}

// djb2, additive form: hash × 33 + byte from 5381, modulo 2^32. Its low 9 bits
// are a name's home slot.
static inline u32 hash_station_name(StringSlice name) {
    u32 hash = 5381;
    for (u32 i = 0; i < name.count; i += 1) hash = hash * 33 + name.bytes[i];
    return hash;
}

// Both probe calls: the home slot to the end, then wrap round to the home slot.
// Null when all 512 slots hold other names, and the reading is dropped.
static inline StationStats *station_map_upsert_wrapped(StationMap *map, const StringSlice *name, u32 hash,
                                                       f64 value) {
    u32 home = hash & (STATION_MAP_CAPACITY - 1);
    StationStats *stats = station_map_upsert(map, home, STATION_MAP_CAPACITY, name, hash, value);
    if (!stats) stats = station_map_upsert(map, 0, home, name, hash, value);
    return stats;
}
