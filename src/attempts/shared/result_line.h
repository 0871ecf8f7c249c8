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
