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

static void result_line_measure(void *context, StringSlice text) { *(u64 *)context += text.count; }

struct ResultLineCopy {
    u8 *bytes;
    u64 size;
};

static void result_line_copy(void *context, StringSlice text) {
    ResultLineCopy *copy = (ResultLineCopy *)context;
    __builtin_memcpy(copy->bytes + copy->size, text.bytes, text.count);
    copy->size += text.count;
}

// The line is made twice, once to measure it and once into memory taken
// between the two, below the entries that each run formats and pops again.
ResultLineText *result_line_capture(Arena *arena, const StationMap *map) {
    ResultLineText *line = (ResultLineText *)arena_push_zero(arena, sizeof(ResultLineText));
    u64 size = 0;
    result_line_emit(arena, map, result_line_measure, &size);
    ResultLineCopy copy = {(u8 *)arena_push(arena, size), 0};
    result_line_emit(arena, map, result_line_copy, &copy);
    line->bytes = copy.bytes;
    line->size = copy.size;
    // Each entry is as long as the line of a table of its slot alone, less
    // the "{" and "}\n" around it; after the first, ", " comes before it.
    u64 at = 1;
    for (u32 index = 0; index < map->capacity; index += 1) {
        if (map->slots[index].name.count == 0) continue;
        StationMap alone = {&map->slots[index], 1};
        u64 alone_size = 0;
        result_line_emit(arena, &alone, result_line_measure, &alone_size);
        if (line->entry_count > 0) at += 2;
        line->entries[line->entry_count] = {copy.bytes + at, (u32)(alone_size - 3)};
        line->entry_count += 1;
        at += alone_size - 3;
    }
    return line;
}
