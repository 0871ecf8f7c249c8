// The chunk scan that every kernel compiles for its own instruction set. The
// kernel's file defines, before it includes this one:
//   CHUNK_TARGET                     the target attribute of all its functions
//   ChunkBytes                       32 bytes of input in registers
//   ChunkByte                        one byte repeated, as chunk_bytes_find takes it
//   chunk_byte_splat(byte)           that, made once per call of the kernel
//   chunk_bytes_load(bytes)          32 bytes from anywhere
//   chunk_bytes_find(v, byte)        the index of the first such byte, 32 for none
//   chunk_bytes_keep(v, mask)        v and the 32 bytes at mask
//   chunk_bytes_equal(v, stored)     against 32 bytes at a 32-byte boundary
//   chunk_bytes_first_word(v)        the first 8 bytes, a little-endian word
//
// A line of the common form (its name and ";" within the 32 bytes from its
// start, a temperature of chunk_temperatures.h's forms) goes the fast way: one
// 32-byte load finds its ";" and its line feed, a 32-byte compare its station
// in its home slot, one lookup what it adds to the station, and one add adds
// it. Every other line takes Attempt 01's rules.
#pragma once

#include "chunk_kernel.h"
#include "line_rules.h"

enum : u64 {
    // The fast way reads the 8 bytes that end at a line feed, and 33 from a
    // line start: lines that start earlier or later than this go the exact way.
    CHUNK_FAST_FIRST_LINE = 8,
    CHUNK_FAST_MARGIN = 64,
};

CHUNK_TARGET static inline u64 chunk_load_word(const u8 *bytes) {
    u64 word;
    __builtin_memcpy(&word, bytes, sizeof(word));
    return word;
}

enum : u64 {
    // What a step of the second cursor gives for a line of a name that the
    // table does not hold yet.
    CHUNK_STEP_PARKED = CHUNK_LINE_NOT_CLAIMED,
};

// The line at `at` by Attempt 01's rules: the next line start, `end` when no
// complete line is left, or CHUNK_STEP_PARKED.
CHUNK_TARGET __attribute__((noinline, cold)) static u64 chunk_exact_step(ChunkTable *table, const u8 *view, u64 size,
                                                                         u64 at, u64 end, bool claim) {
    u64 next = chunk_table_add_exact_line(table, view, size, at, claim);
    return next == 0 ? end : next;
}

// A fast line whose name is not in its home slot: elsewhere in the table, new,
// or dropped. False for a new name that it may not claim.
CHUNK_TARGET __attribute__((noinline)) static bool chunk_other_slot(ChunkTable *table, const u8 *line,
                                                                   u64 name_length, u64 text_length, u64 position,
                                                                   bool claim) {
    TemperatureParts parts = temperature_parts({line + name_length + 1, (u32)text_length});
    return chunk_table_add(table, {line, (u32)name_length}, temperature_tenths(parts), temperature_value(parts),
                           position, claim);
}

// What every step reads and does not change, in registers: through the table
// the compiler would load them again after each store into a slot.
struct ChunkStepTables {
    ChunkTable *table;
    ChunkSlot *slots;
    const ChunkTemperature *temperatures;
    ChunkByte semicolon;
    ChunkByte line_feed;
};

// One line, the fast way when it can: the next line start, as
// chunk_exact_step gives it. Only below the fast end and from byte
// CHUNK_FAST_FIRST_LINE on, so that every byte it reads lies in the view.
CHUNK_TARGET static inline u64 chunk_step(ChunkStepTables tables, const u8 *view, u64 size, u64 at, u64 end,
                                          bool claim) {
    const u8 *line = view + at;
    ChunkBytes bytes = chunk_bytes_load(line);
    u64 name_length = chunk_bytes_find(bytes, tables.semicolon);
    // 32 for none: the key then holds byte 32, and matches only if that is
    // the line feed.
    u64 line_feed = chunk_bytes_find(bytes, tables.line_feed);
    // Wraps round when the ";" lies past the line feed.
    u64 text_length = line_feed - name_length - 1;
    u64 temperature_key = chunk_load_word(line + line_feed - 7) & TEMPERATURE_LINE_KEY_MASKS[text_length & 63];
    const ChunkTemperature *temperature = chunk_temperature_entry(tables.temperatures, temperature_key);
    if (__builtin_expect(temperature->key != temperature_key, 0)) {
        return chunk_exact_step(tables.table, view, size, at, end, claim);
    }
    ChunkBytes key = chunk_bytes_keep(bytes, scan_keep_mask + 31 - name_length);
    u64 home = station_index_home_offset(chunk_bytes_first_word(key), name_length);
    ChunkSlot *slot = (ChunkSlot *)((u8 *)tables.slots + home);
    static_assert(sizeof(ChunkSlot) == sizeof(StationIndexSlot), "home offsets are StationIndex slot offsets");
    if (__builtin_expect(chunk_bytes_equal(key, slot->key), 1)) {
        chunk_fold(tables.table, slot, temperature->reading, line, name_length, at);
    } else if (!chunk_other_slot(tables.table, line, name_length, text_length, at, claim)) {
        return CHUNK_STEP_PARKED;
    }
    return at + line_feed + 1;
}

// The lines of [at, end) in order, claiming new names; fast ones only below
// fast_end.
CHUNK_TARGET static void chunk_drain(ChunkStepTables tables, const u8 *view, u64 size, u64 at, u64 end,
                                     u64 fast_end) {
    while (at < end && at < CHUNK_FAST_FIRST_LINE) at = chunk_exact_step(tables.table, view, size, at, end, true);
    while (at < fast_end) at = chunk_step(tables, view, size, at, end, true);
    while (at < end) at = chunk_exact_step(tables.table, view, size, at, end, true);
}

enum : u64 {
    // Lines that the first cursor takes alone after the second has parked,
    // before the second tries its line again; doubled at every park, so that
    // a name that only the second half holds costs few tries.
    CHUNK_PARKED_LINES = 64,
};

// The chunk's two halves, each from its first line start, one line of each at
// a time: a line's end is known only once its bytes are loaded and compared,
// and the next line waits for it, so two independent lines keep the processor
// busy. Both fold into the one table, which stays small enough for the first
// cache level. Only the first cursor claims slots for new names, so that
// claims come in file order; the second parks at a line of a name the table
// does not hold yet, and the first goes on alone for a while, most often
// claiming that name, before the second tries again. A fresh table parks the
// second cursor on its first line.
CHUNK_TARGET static void chunk_kernel_body(ChunkTable *table, const u8 *view, u64 size, u64 begin, u64 end) {
    ChunkStepTables tables = {table, table->slots, table->temperatures, chunk_byte_splat(';'), chunk_byte_splat('\n')};
    u64 fast_limit = size > CHUNK_FAST_MARGIN ? size - CHUNK_FAST_MARGIN : 0;
    u64 fast_end = end < fast_limit ? end : fast_limit;
    u64 middle = begin + (end - begin) / 2;
    u64 first = input_line_start_from(view, size, begin, middle);
    u64 second = input_line_start_from(view, size, middle, end);
    u64 first_fast_end = middle < fast_end ? middle : fast_end;
    if (middle >= CHUNK_FAST_FIRST_LINE) {
        while (first < CHUNK_FAST_FIRST_LINE) first = chunk_exact_step(table, view, size, first, middle, true);
        u64 parked_lines = CHUNK_PARKED_LINES;
        while (second < fast_end && first < first_fast_end) {
            while (first < first_fast_end) {
                first = chunk_step(tables, view, size, first, middle, true);
                // A parked step gives ~0, past the fast end too.
                u64 next = chunk_step(tables, view, size, second, end, false);
                if (__builtin_expect(next >= fast_end, 0)) {
                    if (next != CHUNK_STEP_PARKED) second = next;
                    break;
                }
                second = next;
            }
            for (u64 line = 0; line < parked_lines && first < first_fast_end; line += 1) {
                first = chunk_step(tables, view, size, first, middle, true);
            }
            parked_lines *= 2;
        }
    }
    chunk_drain(tables, view, size, first, middle, first_fast_end);
    chunk_drain(tables, view, size, second, end, fast_end);
}
