#include "result_line.h"

#include "../../memory/format.h"
#include "../../platform/console.h"

void result_line_emit(Arena *arena, const StationMap *map, ResultLineSink *sink, void *context) {
    if (sink) sink(context, SLICE_LITERAL("{"));
    bool first = true;
    for (u32 index = 0; index < map->capacity; index += 1) {
        const StationStats *slot = &map->slots[index];
        if (slot->name.count == 0) continue;
        f64 mean = slot->sum / (f64)slot->count;
        ArenaScratch scratch = arena_scratch_begin(arena);
        StringSlice entry = format_to_arena(arena, first ? "%.*s=%.1f/%.1f/%.1f" : ", %.*s=%.1f/%.1f/%.1f",
                                            (int)slot->name.count, (const char *)slot->name.bytes, slot->min, mean,
                                            slot->max);
        if (sink) sink(context, entry);
        arena_scratch_end(scratch);
        first = false;
    }
    if (sink) sink(context, SLICE_LITERAL("}\n"));
}

static void result_line_console(void *context, StringSlice text) {
    (void)context;
    console_write(text);
}

void result_line_write(Arena *arena, const StationMap *map, u32 silent) {
    result_line_emit(arena, map, silent == 1 ? 0 : result_line_console, 0);
}

// The capture runs the line twice: once to measure it, once to copy it into
// memory taken between the two, below the entries that each run formats and
// pops again.
struct ResultLineCapture {
    ResultLineText *line;
    u8 *copy;        // null while measuring
    u64 size;        // bytes so far
    u32 piece_count; // "{", the entries, "}\n"
};

static void result_line_capture_piece(void *context, StringSlice text) {
    ResultLineCapture *capture = (ResultLineCapture *)context;
    if (capture->copy) {
        u8 *at = capture->copy + capture->size;
        __builtin_memcpy(at, text.bytes, text.count);
        // Every piece after the "{" is taken for an entry, all but the first
        // after ", "; the last, "}\n", is let go at the end.
        u32 entry = capture->piece_count - 1;
        if (capture->piece_count > 0 && entry < STATION_MAP_CAPACITY) {
            u32 skip = entry > 0 ? 2 : 0;
            capture->line->entries[entry] = {at + skip, text.count - skip};
        }
    }
    capture->size += text.count;
    capture->piece_count += 1;
}

ResultLineText *result_line_capture(Arena *arena, const StationMap *map) {
    ResultLineText *line = (ResultLineText *)arena_push_zero(arena, sizeof(ResultLineText));
    ResultLineCapture capture = {line, 0, 0, 0};
    result_line_emit(arena, map, result_line_capture_piece, &capture);
    u8 *copy = (u8 *)arena_push(arena, capture.size);
    capture = {line, copy, 0, 0};
    result_line_emit(arena, map, result_line_capture_piece, &capture);
    line->bytes = copy;
    line->size = capture.size;
    line->entry_count = capture.piece_count - 2;
    if (line->entry_count < STATION_MAP_CAPACITY) line->entries[line->entry_count] = {};
    return line;
}
