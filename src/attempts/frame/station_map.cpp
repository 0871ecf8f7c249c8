/*
 * Makes an empty table, whose zeroed name counts mark slots free.
 */
#include "station_map.h"

StationMap station_map_create(Arena *arena) {
    StationMap map;
    map.slots = (StationStats *)arena_push_zero(arena, sizeof(StationStats) * STATION_MAP_CAPACITY);
    map.capacity = STATION_MAP_CAPACITY;
    return map;
}
