#include "station_map.h"

StationMap station_map_create(Arena *arena) {
    StationMap map;
    map.slots = arena_push_array_zero(arena, StationStats, STATION_MAP_CAPACITY);
    map.capacity = STATION_MAP_CAPACITY;
    return map;
}
