#include "tally_choice.h"

#include "../../platform/platform.h"
#include "../../platform/processor.h"
#include "../frame/line_rules.h"

TallyChoosingReader tally_choice_create(Arena *arena, TallyKernelFunction *kernel, u64 buffer_bytes, ReadingWay way) {
    TallyChoosingReader reader = {};
    reader.reader = tally_reader_create_with(arena, kernel, buffer_bytes);
    reader.piece_bytes = reader.reader.buffer_bytes * TALLY_CHOICE_PIECE_BUFFERS;
    tally_choice_reset(&reader, way);
    return reader;
}

void tally_choice_reset(TallyChoosingReader *reader, ReadingWay way) {
    reader->way = way;
    reader->pieces_timed = 0;
    for (u32 w = 0; w < READING_WAY_COUNT; w += 1) reader->best_cycles[w] = ~0ull;
    reader->ways_read = 0;
}

// The lines from `line` that start before `end` in the view itself; the pages
// that they were read from go from the mapping, up to the page that holds the
// next line, which the next piece reads. Bytes that are not a file's mapping
// (the tests') would not come back.
static u64 tally_choice_read_in_place(TallyChoosingReader *reader, ChunkTable *table, const MappedFile *file,
                                      u64 line, u64 end) {
    TallyWindow window = {file->view, file->size, file->view, 0, file->size};
    u64 next = reader->reader.kernel(table, &window, line, end);
    if (file->mapping != 0) {
        u64 page = platform_page_size();
        u64 first = line & ~(page - 1);
        u64 last = next & ~(page - 1);
        if (last > first) platform_mapping_drop(file->view + first, last - first);
    }
    return next;
}

static u64 tally_choice_read(TallyChoosingReader *reader, ReadingWay way, ChunkTable *table, const MappedFile *file,
                             u64 line, u64 end) {
    reader->ways_read |= 1u << way;
    if (way == READING_WAY_IN_PLACE) return tally_choice_read_in_place(reader, table, file, line, end);
    return tally_reader_read_by_offset(&reader->reader, table, file, line, end);
}

void tally_choice_fold(TallyChoosingReader *reader, ChunkTable *table, const MappedFile *file, u64 begin, u64 end) {
    u64 line = input_line_start_from(file->view, file->size, begin, end);
    while (line < end && reader->way == READING_WAY_CHOSEN) {
        ReadingWay way = reader->pieces_timed % 2 == 0 ? READING_WAY_IN_PLACE : READING_WAY_BY_OFFSET;
        u64 piece_end = end - line > reader->piece_bytes ? line + reader->piece_bytes : end;
        u64 start = processor_timestamp_ordered();
        u64 next = tally_choice_read(reader, way, table, file, line, piece_end);
        u64 cycles = processor_timestamp_ordered() - start;
        // next is past line: the kernel folds at least the line that starts
        // there, or finds none left in the file.
        u64 per_byte = (cycles << 10) / (next - line);
        if (per_byte < reader->best_cycles[way]) reader->best_cycles[way] = per_byte;
        line = next;
        reader->pieces_timed += 1;
        if (reader->pieces_timed == TALLY_CHOICE_TRIAL_PIECES) {
            reader->way = reader->best_cycles[READING_WAY_IN_PLACE] <= reader->best_cycles[READING_WAY_BY_OFFSET]
                              ? READING_WAY_IN_PLACE
                              : READING_WAY_BY_OFFSET;
        }
    }
    if (line < end) tally_choice_read(reader, reader->way, table, file, line, end);
    chunk_table_flush(table, file->view, file->size, begin, end);
}

void tally_choice_report(const TallyChoosingReader *reader, AttemptReport *report) {
    report->reading_ways_read |= reader->ways_read;
    if (reader->way != READING_WAY_CHOSEN) report->reading_ways_kept |= 1u << reader->way;
}
