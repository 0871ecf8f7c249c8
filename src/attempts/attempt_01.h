// Attempt 01: one pass over a read-only mapping of the whole input file, every
// reading folded into the 512-slot station table, stations printed in slot order.
#pragma once

#include "../memory/arena.h"
#include "../platform/platform.h"
#include "attempt_timings.h"
#include "station_map.h"

struct MappedFile {
    PlatformHandle file;
    PlatformHandle mapping;
    const u8 *view;
    u64 size;    // bytes of the file, all of them mapped
    u64 offset;  // the scan cursor
};

// Writes the result line unless silent is 1; leaves the table in the arena.
void attempt_01(Arena *arena, AttemptTimings *timings, u32 silent);

// Opens and maps the whole file read-only; every failure ends the process.
MappedFile mapped_file_open(const char *name);
void mapped_file_close(MappedFile *file);

// Folds every complete line from the file's offset on into the map. Reads
// nothing outside the view's size bytes.
void attempt_01_scan(StationMap *map, MappedFile *file);

// The text between ";" and the line feed. The byte after a "." is taken as the
// tenths digit unchecked; in the scan it is at most the line feed itself.
f64 parse_temperature(StringSlice text);

// djb2, additive form: hash × 33 + byte from 5381, modulo 2^32.
static inline u32 hash_station_name(StringSlice name) {
    u32 hash = 5381;
    for (u32 i = 0; i < name.count; i += 1) hash = hash * 33 + name.bytes[i];
    return hash;
}
