#include "result_line.h"

#include "../../memory/format.h"
#include "../../platform/console.h"

// A name longer than this goes to the sink in pieces of at most this many
// bytes, beside the entry's formatted numbers: the formatter takes a length
// that fits a signed 32-bit int, and one write of Linux takes less than 2 GiB.
enum : u32 { RESULT_LINE_NAME_PIECE = 1u << 30 };

// Where "%.*s" ends the name: at its first NUL byte, if it has one. Eight
// bytes at a time up to the word that holds it, since the name is gigabytes.
static u32 result_line_name_end(StringSlice name) {
    u32 count = 0;
    for (; name.count - count >= 8; count += 8) {
        u64 word;
        __builtin_memcpy(&word, name.bytes + count, 8);
        if ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) break;
    }
    while (count < name.count && name.bytes[count] != 0) count += 1;
    return count;
}

// The entry of a name too long to format: the same bytes as the one format.
static void result_line_emit_long(Arena *arena, const StationStats *slot, f64 mean, bool first,
                                  ResultLineSink *sink, void *context) {
    if (sink && !first) sink(context, SLICE_LITERAL(", "));
    u32 count = result_line_name_end(slot->name);
    for (u32 done = 0; done < count;) {
        u32 left = count - done;
        u32 piece = left < RESULT_LINE_NAME_PIECE ? left : RESULT_LINE_NAME_PIECE;
        if (sink) sink(context, slice_make(slot->name.bytes + done, piece));
        done += piece;
    }
    StringSlice numbers = format_to_arena(arena, "=%.1f/%.1f/%.1f", slot->min, mean, slot->max);
    if (sink) sink(context, numbers);
}

void result_line_emit(Arena *arena, const StationMap *map, ResultLineSink *sink, void *context) {
    if (sink) sink(context, SLICE_LITERAL("{"));
    bool first = true;
    for (u32 index = 0; index < map->capacity; index += 1) {
        const StationStats *slot = &map->slots[index];
        if (slot->name.count == 0) continue;
        f64 mean = slot->sum / (f64)slot->count;
        ArenaScratch scratch = arena_scratch_begin(arena);
        if (slot->name.count > RESULT_LINE_NAME_PIECE) {
            result_line_emit_long(arena, slot, mean, first, sink, context);
        } else {
            StringSlice entry = format_to_arena(arena, first ? "%.*s=%.1f/%.1f/%.1f" : ", %.*s=%.1f/%.1f/%.1f",
                                                (int)slot->name.count, (const char *)slot->name.bytes, slot->min,
                                                mean, slot->max);
            if (sink) sink(context, entry);
        }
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
