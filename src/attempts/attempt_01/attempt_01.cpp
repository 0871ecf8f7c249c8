/*
 * Folds the mapped file into the result map in one loop, line by line in file order, with no state
 * prepared beforehand.
 */
#include "attempt_01.h"

#include "../frame/line_rules.h"

void attempt_01_scan(StationMap *map, MappedFile *file) {
    u64 cursor = file->offset;
    InputLine line;
    // An incomplete last line is not aggregated.
    while (input_line_at(file->view, file->size, cursor, &line)) {
        f64 value = parse_temperature(line.temperature);
        u32 hash = hash_station_name(line.name);
        station_map_upsert_wrapped(map, &line.name, hash, value);
        cursor = line.next;
    }
    // Stored after the loop, just past the last line folded, so a second scan would count no line
    // twice.
    file->offset = cursor;
}

static void attempt_01_aggregate(Arena *arena, void *prepared, StationMap *result, MappedFile *file,
                                 AttemptReport *report) {
    (void)arena;
    (void)prepared;
    (void)report;
    attempt_01_scan(result, file);
}

const AttemptWork attempt_01_work = {0, attempt_01_aggregate};
