#include "tally_choice.h"

#include "../../platform/platform.h"
#include "../../platform/processor.h"
#include "../frame/line_rules.h"

TallyChoosingReader tally_choice_create(Arena *arena, TallyKernelFunction *kernel, u64 buffer_bytes, ReadingWay way,
                                        bool drop_each_piece) {
    TallyChoosingReader reader = {};
    reader.drop_each_piece = drop_each_piece;
    reader.reader = tally_reader_create_with(arena, kernel, buffer_bytes);
    reader.piece_bytes = reader.reader.buffer_bytes * TALLY_CHOICE_PIECE_BUFFERS;
    tally_choice_reset(&reader, way);
    return reader;
}

void tally_choice_reset(TallyChoosingReader *reader, ReadingWay way) {
    reader->forced = way;
    reader->way = way;
    reader->pieces_timed = 0;
    reader->since_probe = 0;
    for (u32 w = 0; w < READING_WAY_COUNT; w += 1) {
        for (u32 r = 0; r < TALLY_CHOICE_RECENT; r += 1) reader->recent_cycles[w][r] = ~0ull;
    }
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
    reader->claim_in_place_bytes += next - line;
    if (file->mapping != 0 && reader->drop_each_piece) {
        u64 page = platform_page_size();
        u64 first = line & ~(page - 1);
        u64 last = next & ~(page - 1);
        if (last > first) platform_mapping_drop(file->view + first, last - first);
    }
    return next;
}

// The end of the piece that starts at `line`: the next multiple of the piece
// size in the file, or `end` before it.
static u64 tally_choice_piece_end(const TallyChoosingReader *reader, u64 line, u64 end) {
    u64 piece_end = (line / reader->piece_bytes + 1) * reader->piece_bytes;
    return piece_end < end ? piece_end : end;
}

// The lines from `line` that start before `end`, in the way given. In place,
// a piece at a time, each piece's pages dropped right after it: unmapping
// them while the system's records of them are still in the caches costs less
// than unmapping a whole claim at its end.
static u64 tally_choice_read(TallyChoosingReader *reader, ReadingWay way, ChunkTable *table, const MappedFile *file,
                             u64 line, u64 end) {
    reader->ways_read |= 1u << way;
    if (way == READING_WAY_BY_OFFSET) return tally_reader_read_by_offset(&reader->reader, table, file, line, end);
    while (line < end) line = tally_choice_read_in_place(reader, table, file, line, tally_choice_piece_end(reader, line, end));
    return line;
}

static u64 tally_choice_recent_best(const TallyChoosingReader *reader, ReadingWay way) {
    u64 best = ~0ull;
    for (u32 r = 0; r < TALLY_CHOICE_RECENT; r += 1) {
        if (reader->recent_cycles[way][r] < best) best = reader->recent_cycles[way][r];
    }
    return best;
}

// The way whose recent timings were the faster.
static void tally_choice_choose(TallyChoosingReader *reader) {
    reader->way = tally_choice_recent_best(reader, READING_WAY_IN_PLACE) <=
                          tally_choice_recent_best(reader, READING_WAY_BY_OFFSET)
                      ? READING_WAY_IN_PLACE
                      : READING_WAY_BY_OFFSET;
}

// Times the lines from `line` that start before `end` in the way given, and
// keeps the cycles per byte among the way's recent ones.
static u64 tally_choice_read_timed(TallyChoosingReader *reader, ReadingWay way, ChunkTable *table,
                                   const MappedFile *file, u64 line, u64 end) {
    u64 start = processor_timestamp_ordered();
    u64 next = tally_choice_read(reader, way, table, file, line, end);
    u64 cycles = processor_timestamp_ordered() - start;
    // next is past line: the kernel folds at least the line that starts
    // there, or finds none left in the file.
    u64 *recent = reader->recent_cycles[way];
    for (u32 r = TALLY_CHOICE_RECENT - 1; r > 0; r -= 1) recent[r] = recent[r - 1];
    recent[0] = (cycles << 10) / (next - line);
    // The trial's last piece chooses the first way, and every timed read
    // after it may change it.
    if (reader->pieces_timed + 1 >= TALLY_CHOICE_TRIAL_PIECES) tally_choice_choose(reader);
    return next;
}

void tally_choice_fold(TallyChoosingReader *reader, ChunkTable *table, const MappedFile *file, u64 begin, u64 end) {
    u64 line = input_line_start_from(file->view, file->size, begin, end);
    reader->claim_in_place_bytes = 0;
    if (reader->forced != READING_WAY_CHOSEN) {
        if (line < end) tally_choice_read(reader, reader->forced, table, file, line, end);
    }
    // The trial: pieces alternately in place and by offset.
    while (reader->forced == READING_WAY_CHOSEN && line < end && reader->pieces_timed < TALLY_CHOICE_TRIAL_PIECES) {
        ReadingWay way = reader->pieces_timed % 2 == 0 ? READING_WAY_IN_PLACE : READING_WAY_BY_OFFSET;
        line = tally_choice_read_timed(reader, way, table, file, line, tally_choice_piece_end(reader, line, end));
        reader->pieces_timed += 1;
    }
    // Then stretches in the way of the moment, each followed by a probe.
    u64 stretch_bytes = reader->piece_bytes * TALLY_CHOICE_PROBE_EVERY;
    while (reader->forced == READING_WAY_CHOSEN && line < end) {
        if (reader->since_probe >= stretch_bytes) {
            ReadingWay other = reader->way == READING_WAY_IN_PLACE ? READING_WAY_BY_OFFSET : READING_WAY_IN_PLACE;
            line = tally_choice_read_timed(reader, other, table, file, line, tally_choice_piece_end(reader, line, end));
            reader->since_probe = 0;
            continue;
        }
        u64 stretch_end = end - line > stretch_bytes - reader->since_probe ? line + stretch_bytes - reader->since_probe
                                                                            : end;
        u64 next = tally_choice_read_timed(reader, reader->way, table, file, line, stretch_end);
        reader->since_probe += next - line;
        line = next;
    }
    if (reader->claim_in_place_bytes != 0 && !reader->drop_each_piece && file->mapping != 0) {
        u64 start = processor_timestamp_ordered();
        platform_mapping_drop(file->view + begin, end - begin);
        u64 cycles = processor_timestamp_ordered() - start;
        // Reading in place costs its drop too, or the choice would favour it.
        if (reader->forced == READING_WAY_CHOSEN) {
            reader->recent_cycles[READING_WAY_IN_PLACE][0] += (cycles << 10) / reader->claim_in_place_bytes;
            if (reader->way != READING_WAY_CHOSEN) tally_choice_choose(reader);
        }
    }
    chunk_table_flush(table, file->view, file->size, begin, end);
}

void tally_choice_report(const TallyChoosingReader *reader, AttemptReport *report) {
    report->reading_ways_read |= reader->ways_read;
    if (reader->way != READING_WAY_CHOSEN) report->reading_ways_kept |= 1u << reader->way;
}
