#include "tally_reader.h"

#include "../frame/line_rules.h"
#include "../keys/tally_temperatures.h"
#include "../kernels/kernel_sets.h"

TallyReader tally_reader_create(Arena *arena, u32 kernel_level, u64 buffer_bytes) {
    return tally_reader_create_with(arena, KERNEL_SETS[kernel_level]->tally, buffer_bytes);
}

TallyReader tally_reader_create_with(Arena *arena, TallyKernelFunction *kernel, u64 buffer_bytes) {
    TallyReader reader = {};
    reader.kernel = kernel;
    // Made here, before any worker starts; the kernels read it at its fixed
    // place.
    tally_temperatures_make();
    reader.buffer_bytes = buffer_bytes > TALLY_READER_MIN_BUFFER_BYTES ? buffer_bytes : TALLY_READER_MIN_BUFFER_BYTES;
    // Not touched here: its pages come in at the first read into it, on the
    // thread that reads, beside the other workers' rather than one after
    // another on the thread that sets up.
    reader.buffer = arena_push_array_aligned(arena, u8, reader.buffer_bytes, 64);
    return reader;
}

u64 tally_reader_read_by_offset(TallyReader *reader, ChunkTable *table, const MappedFile *file, u64 line, u64 end) {
    u64 size = file->size;
    while (line < end) {
        u64 from = line > TALLY_FAST_BEFORE ? (line - TALLY_FAST_BEFORE) & ~63ull : 0;
        u64 count = size - from < reader->buffer_bytes ? size - from : reader->buffer_bytes;
        mapped_file_read(file, from, reader->buffer, count);
        TallyWindow window = {file->view, size, reader->buffer - from, from, from + count};
        // Up to the piece's end when the buffer holds the rest of the file,
        // whose last lines the kernel takes the exact way; otherwise the lines
        // that the fast way can take in this buffer, at least the first, as
        // the buffer holds a head, that line's first byte and a margin.
        u64 stop = end;
        if (from + count < size && from + count - TALLY_FAST_AFTER < stop) stop = from + count - TALLY_FAST_AFTER;
        line = reader->kernel(table, &window, line, stop);
    }
    return line;
}

void tally_reader_fold(TallyReader *reader, ChunkTable *table, const MappedFile *file, u64 begin, u64 end) {
    u64 line = input_line_start_from(file->view, file->size, begin, end);
    tally_reader_read_by_offset(reader, table, file, line, end);
    chunk_table_flush(table, file->view, file->size, begin, end);
}
