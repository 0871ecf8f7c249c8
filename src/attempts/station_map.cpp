/*
 * Takes STATION_MAP_CAPACITY slots from the arena and clears every byte, so each slot starts as
 * all zeros.
 */
#include "station_map.h"

StationMap station_map_create(Arena *arena) {
    StationMap map;
    map.slots = (StationStats *)arena_push(arena, sizeof(StationStats) * STATION_MAP_CAPACITY);
    u8 *bytes = (u8 *)map.slots;
    for (u64 i = 0; i < sizeof(StationStats) * STATION_MAP_CAPACITY; i += 1) bytes[i] = 0;
    map.capacity = STATION_MAP_CAPACITY;
    return map;
}
