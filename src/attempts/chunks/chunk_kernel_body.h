// The chunk scan that every kernel level compiles, against the primitives of
// the instruction-set layer (simd.h): the level's file includes its
// simd_*.h before this one.
//
// A line of the common form (its name and ";" within the 32 bytes from its
// start, a temperature of the forms of temperature_keys.h) goes the fast way: one
// 32-byte load finds its ";" and its line feed, a 32-byte compare its station
// in its home slot, one lookup what it adds to the station, and one add adds
// it. Every other line takes Attempt 01's rules.
#pragma once

#include "../frame/line_rules.h"
#include "chunk_kernel.h"

enum : u64 {
    // The fast way reads the 8 bytes that end at a line feed, and 33 from a
    // line start: lines that start earlier or later than this go the exact way.
    CHUNK_FAST_FIRST_LINE = 8,
    CHUNK_FAST_MARGIN = 64,
};

enum : u64 {
    // What a step of the second cursor gives for a line of a name that the
    // table does not hold yet.
    CHUNK_STEP_PARKED = CHUNK_LINE_NOT_CLAIMED,
};

// The line at `line` by Attempt 01's rules: the next line start, `end` when
// no complete line is left, or CHUNK_STEP_PARKED.
SIMD_TARGET __attribute__((noinline, cold)) static const u8 *chunk_exact_step(ChunkTable *table, const u8 *view,
                                                                               u64 size, const u8 *line,
                                                                               const u8 *end, bool claim) {
    u64 next = chunk_table_add_exact_line(table, view, size, (u64)(line - view), claim);
    if (next == CHUNK_LINE_NOT_CLAIMED) return (const u8 *)CHUNK_STEP_PARKED;
    return next == 0 ? end : view + next;
}

// A fast line whose name is not in its home slot: elsewhere in the table, new,
// or dropped. False for a new name that it may not claim.
SIMD_TARGET __attribute__((noinline)) static bool chunk_other_slot(ChunkTable *table, const u8 *view,
                                                                   const u8 *line, u64 name_length, u64 line_feed,
                                                                   bool claim) {
    return chunk_table_add_fast_line(table, view, line, name_length, line_feed, claim);
}

// What every step reads and does not change, in registers: through the table
// the compiler would load them again after each store into a slot.
struct ChunkStepTables {
    ChunkTable *table;
    ChunkSlot *slots;
    const u8 *view;
    u64 size;
    SimdByte semicolon;
    SimdByte line_feed;
};

// One line, the fast way when it can: the next line start, as
// chunk_exact_step gives it. Only below the fast end and from byte
// CHUNK_FAST_FIRST_LINE on, so that every byte it reads lies in the view.
SIMD_TARGET static inline const u8 *chunk_step(ChunkStepTables tables, const u8 *line, const u8 *end, bool claim) {
    SimdBytes bytes = simd_load(line);
    u64 name_length = simd_find(bytes, tables.semicolon);
    // 32 for none: the word then ends at byte 32, and matches only if that
    // is the line feed; 64 for none: it never matches.
    u64 line_feed = simd_find(bytes, tables.line_feed);
    u64 temperature_key = simd_word_load(line + line_feed - 7) & chunk_temperature_key_mask(line_feed - name_length);
    const TemperatureEntry *temperature = temperature_table_entry(chunk_temperatures.entries, temperature_key);
    if (__builtin_expect(temperature->key != temperature_key, 0)) {
        return chunk_exact_step(tables.table, tables.view, tables.size, line, end, claim);
    }
    SimdBytes key = simd_keep(bytes, simd_mask_through(name_length));
    // From the line's own bytes where the kernel can, rather than from the
    // key: the compare waits for the slot, and the slot for this word.
    u64 home = station_key_home_offset(simd_key_word(line, name_length, key), name_length);
    ChunkSlot *slot = (ChunkSlot *)((u8 *)tables.slots + home);
    if (__builtin_expect(simd_equal(key, slot->key), 1)) {
        chunk_fold(tables.table, slot, temperature->integer, tables.view, line, name_length);
    } else if (!chunk_other_slot(tables.table, tables.view, line, name_length, line_feed, claim)) {
        return (const u8 *)CHUNK_STEP_PARKED;
    }
    return line + line_feed + 1;
}

// The lines of [line, end) in order, claiming new names; fast ones only below
// fast_end.
SIMD_TARGET static void chunk_drain(ChunkStepTables tables, const u8 *line, const u8 *end, const u8 *fast_end) {
    const u8 *fast_first = tables.view + CHUNK_FAST_FIRST_LINE;
    while (line < end && line < fast_first) line = chunk_exact_step(tables.table, tables.view, tables.size, line, end, true);
    while (line < fast_end) line = chunk_step(tables, line, end, true);
    while (line < end) line = chunk_exact_step(tables.table, tables.view, tables.size, line, end, true);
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
SIMD_TARGET static void chunk_kernel_body(ChunkTable *table, const u8 *view, u64 size, u64 begin, u64 end) {
    table->kernel_levels_ran |= 1u << SIMD_LEVEL;
    ChunkStepTables tables = {table, table->slots, view, size, simd_byte_held(';'), simd_byte_held('\n')};
    u64 fast_limit = size > CHUNK_FAST_MARGIN ? size - CHUNK_FAST_MARGIN : 0;
    const u8 *fast_end = view + (end < fast_limit ? end : fast_limit);
    u64 middle_offset = begin + (end - begin) / 2;
    const u8 *middle = view + middle_offset;
    const u8 *last = view + end;
    const u8 *first = view + input_line_start_from(view, size, begin, middle_offset);
    const u8 *second = view + input_line_start_from(view, size, middle_offset, end);
    const u8 *first_fast_end = middle < fast_end ? middle : fast_end;
    if (middle_offset >= CHUNK_FAST_FIRST_LINE) {
        while (first < view + CHUNK_FAST_FIRST_LINE) first = chunk_exact_step(table, view, size, first, middle, true);
        u64 parked_lines = CHUNK_PARKED_LINES;
        while (second < fast_end && first < first_fast_end) {
            while (first < first_fast_end) {
                first = chunk_step(tables, first, middle, true);
                // A parked step gives ~0, past the fast end too.
                const u8 *next = chunk_step(tables, second, last, false);
                if (__builtin_expect(next >= fast_end, 0)) {
                    if (next != (const u8 *)CHUNK_STEP_PARKED) second = next;
                    break;
                }
                second = next;
            }
            for (u64 line = 0; line < parked_lines && first < first_fast_end; line += 1) {
                first = chunk_step(tables, first, middle, true);
            }
            parked_lines *= 2;
        }
    }
    chunk_drain(tables, first, middle, first_fast_end);
    chunk_drain(tables, second, last, fast_end);
}
