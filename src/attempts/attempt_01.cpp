/*
 * Reads a measurements file on one thread and prints the minimum, mean and maximum of each
 * station. The file is mapped whole, and a byte-by-byte scan cuts it into lines, parses each
 * temperature and adds it to a hash table keyed by station name. The output then walks that table
 * slot by slot, so stations appear in slot order, not sorted. Clock stamps around these steps fill
 * the caller's timings.
 */
#include "attempt_01.h"

#include "../generate/station_table.h"
#include "../memory/format.h"
#include "../platform/console.h"
#include "../timing/clock.h"

MappedFile mapped_file_open(const char *name) {
    MappedFile file = {};
    file.file = platform_file_open_read(name);
    if (file.file == PLATFORM_INVALID_HANDLE) fatal_last_error();
    if (!platform_file_size(file.file, &file.size)) fatal_last_error();
    // An empty file is refused here: the system maps no file of length zero.
    file.mapping = platform_mapping_create(file.file, file.size);
    if (file.mapping == 0 || file.mapping == PLATFORM_INVALID_HANDLE) fatal_last_error();
    file.view = platform_mapping_view(file.mapping, file.size);
    if (!file.view) fatal_last_error();
    file.offset = 0;
    return file;
}

// Releases in the reverse order of opening. Slices cut from the view are invalid afterwards.
void mapped_file_close(MappedFile *file) {
    platform_mapping_unview(file->view, file->size);
    platform_mapping_close(file->mapping);
    platform_file_close(file->file);
}

// Returns at the '.', using just the one digit after it: "-12.3" gives integer 12 and tenths 3, so
// 12 + 3 * 0.1, negated at the end. A text without a '.' gives 0.0, whatever digits it holds.
f64 parse_temperature(StringSlice text) {
    u32 index = 0;
    bool negative = false;
    if (text.count != 0 && text.bytes[0] == '-') {
        negative = true;
        index = 1;
    }
    u32 integer = 0;
    for (; index < text.count; index += 1) {
        u8 byte = text.bytes[index];
        if (byte >= '0' && byte <= '9') {
            integer = integer * 10 + (u32)(byte - '0');
        } else if (byte == '.') {
            u8 tenths = (u8)(text.bytes[index + 1] - '0');
            f64 value = (f64)integer + (f64)tenths * 0.1;
            return negative ? -value : value;
        }
    }
    return 0.0;
}

void attempt_01_scan(StationMap *map, MappedFile *file) {
    const u8 *view = file->view;
    u64 size = file->size;
    u64 line_start = file->offset;
    u64 cursor = file->offset;
    for (;;) {
        while (cursor < size && view[cursor] != ';') cursor += 1;
        if (cursor >= size) break;
        u64 line_end = cursor + 1;
        while (line_end < size && view[line_end] != '\n') line_end += 1;
        // An incomplete last line is not aggregated.
        if (line_end >= size) break;
        // Both slices point into the view, without the ';' or the newline. For "Oslo;-3.4" at
        // offset 0, cursor is 4 and line_end 9, so the name has 4 bytes and the text 9 - 4 - 1 =
        // 4.
        StringSlice name = {view + line_start, (u32)(cursor - line_start)};
        StringSlice text = {view + cursor + 1, (u32)(line_end - cursor - 1)};
        f64 value = parse_temperature(text);
        u32 hash = hash_station_name(name);
        // The mask works as a remainder because the capacity is a power of two: hash 1000 gives
        // home 488, so slots 488 to 511 are tried first, then 0 to 487.
        u32 home = hash & (STATION_MAP_CAPACITY - 1);
        // Home slot to the end, then wrap round to the home slot. A reading
        // that finds all 512 slots taken by other names is dropped.
        if (!station_map_upsert(map, home, STATION_MAP_CAPACITY, &name, hash, value)) {
            station_map_upsert(map, 0, home, &name, hash, value);
        }
        line_start = line_end + 1;
        cursor = line_end + 1;
    }
    file->offset = cursor;
}

static void attempt_01_output(Arena *arena, StationMap *map, u32 silent) {
    if (silent != 1) console_write(SLICE_LITERAL("{"));
    bool first = true;
    for (u32 index = 0; index < map->capacity; index += 1) {
        StationStats *slot = &map->slots[index];
        if (slot->name.count == 0) continue;
        f64 mean = slot->sum / (f64)slot->count;
        // Popping back to this position after each entry keeps the arena from growing with the
        // number of stations.
        u64 position = arena_position(arena);
        // Entries are formatted and popped in silent mode too: the output
        // interval times the same work either way.
        StringSlice entry = format_to_arena(arena, first ? "%.*s=%.1f/%.1f/%.1f" : ", %.*s=%.1f/%.1f/%.1f",
                                            (int)slot->name.count, (const char *)slot->name.bytes, slot->min, mean,
                                            slot->max);
        if (silent != 1) console_write(entry);
        arena_pop_to(arena, position);
        first = false;
    }
    if (silent != 1) console_write(SLICE_LITERAL("}\n"));
}

// The parse interval includes opening and mapping the file as well as the scan. Creating the table
// and closing the file count only towards the whole attempt.
void attempt_01(Arena *arena, AttemptTimings *timings, u32 silent) {
    timings->attempt_start = clock_start_stamp();
    StationMap map = station_map_create(arena);
    timings->parse_start = clock_start_stamp();
    MappedFile file = mapped_file_open((const char *)measurements_file_name.bytes);
    attempt_01_scan(&map, &file);
    timings->parse_end = clock_end_stamp();
    timings->output_start = clock_start_stamp();
    // Names point into the view, so the output comes before the unmapping.
    attempt_01_output(arena, &map, silent);
    timings->output_end = clock_end_stamp();
    mapped_file_close(&file);
    timings->attempt_end = clock_end_stamp();
}
