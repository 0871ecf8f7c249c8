// The result line of every attempt, made from a 512-slot station table in slot
// order: "{", one "name=min/mean/max" entry per occupied slot joined by ", ",
// and "}\n". One function makes it for all of them, so that no attempt's text
// can drift from another's.
#pragma once

#include "../../memory/arena.h"
#include "station_map.h"

// Receives the pieces of the line in order: "{", each entry, "}\n". An entry
// whose name passes 1 GiB comes in several pieces: ", " where it is not the
// first, the name's bytes, and its numbers.
typedef void ResultLineSink(void *context, StringSlice text);

// Formats every entry into the arena and pops it again after handing it to the
// sink. A null sink still formats every entry, so silent runs time the same work.
void result_line_emit(Arena *arena, const StationMap *map, ResultLineSink *sink, void *context);

// The result line on the console, or nothing at all when silent is 1.
void result_line_write(Arena *arena, const StationMap *map, u32 silent);

// A result line kept in the arena, with each entry's text ("name=min/mean/max",
// without the ", " before it) as a slice into it.
struct ResultLineText {
    const u8 *bytes;
    u64 size;
    u32 entry_count;
    StringSlice entries[STATION_MAP_CAPACITY];
};

// The result line of the table made into the arena, where it stays for the
// caller to pop; it points to nothing of the table, so it outlives the view.
ResultLineText *result_line_capture(Arena *arena, const StationMap *map);
