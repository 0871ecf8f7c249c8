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
