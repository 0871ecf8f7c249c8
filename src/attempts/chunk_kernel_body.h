// The chunk scan that every kernel compiles for its own instruction set. The
// kernel's file defines, before it includes this one:
//   CHUNK_TARGET                     the target attribute of all its functions
//   ChunkBytes                       32 bytes of input in registers
//   chunk_bytes_load(bytes)          32 bytes from anywhere
//   chunk_bytes_semicolon(v)         the index of the first ";", 32 for none
//   chunk_bytes_line_feed(v)         the index of the first line feed, 32 for none
//   chunk_bytes_keep(v, mask)        v and the 32 bytes at mask
//   chunk_bytes_equal(v, stored)     against 32 bytes at a 32-byte boundary
//
// A line of the common form (its whole line within the 32 bytes from its start,
// a temperature of temperature_lookup's forms) goes the fast way: one 32-byte
// load finds its ";" and its line feed, a 32-byte compare its station in its
// home slot, one lookup its value. Every other line takes Attempt 01's rules.
#pragma once

#include "chunk_kernel.h"
#include "line_rules.h"

enum : u64 {
    // The fast way reads 8 bytes before a line feed, and 32 from a line start:
    // lines that start earlier or later than this go the exact way.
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
                                                                   u64 name_length, f64 value, u64 position,
                                                                   bool claim) {
    return chunk_table_add(table, {line, (u32)name_length}, value, chunk_tenths_of_value(value), position, claim);
}

// One line, the fast way when it can: the next line start, as
// chunk_exact_step gives it. Only below the fast end and from byte
// CHUNK_FAST_FIRST_LINE on, so that every byte it reads lies in the view.
CHUNK_TARGET static inline u64 chunk_step(ChunkTable *table, const u8 *view, u64 size, u64 at, u64 end, bool claim) {
    const u8 *line = view + at;
    ChunkBytes bytes = chunk_bytes_load(line);
    u64 name_length = chunk_bytes_semicolon(bytes);
    u64 line_feed = chunk_bytes_line_feed(bytes);
    // Wraps round when the ";" lies past the line feed.
    u64 text_length = line_feed - name_length - 1;
    f64 value;
    if (__builtin_expect(line_feed >= 32, 0) ||
        __builtin_expect(!temperature_lookup(table->temperatures, chunk_load_word(line + line_feed - 8), text_length,
                                             &value),
                         0)) {
        return chunk_exact_step(table, view, size, at, end, claim);
    }
    const u8 *mask = scan_keep_mask + 31 - name_length;
    ChunkBytes key = chunk_bytes_keep(bytes, mask);
    u64 home = station_index_home_offset(chunk_load_word(line) & chunk_load_word(mask), name_length);
    ChunkSlot *slot = (ChunkSlot *)((u8 *)table->slots + home);
    static_assert(sizeof(ChunkSlot) == sizeof(StationIndexSlot), "home offsets are StationIndex slot offsets");
    if (__builtin_expect(chunk_bytes_equal(key, slot->key), 1)) {
        chunk_fold(table, slot, value, chunk_tenths_of_value(value), at);
    } else if (!chunk_other_slot(table, line, name_length, value, at, claim)) {
        return CHUNK_STEP_PARKED;
    }
    return at + line_feed + 1;
}

// The lines of [at, end) in order, claiming new names; fast ones only below
// fast_end.
CHUNK_TARGET static void chunk_drain(ChunkTable *table, const u8 *view, u64 size, u64 at, u64 end, u64 fast_end) {
    while (at < end && at < CHUNK_FAST_FIRST_LINE) at = chunk_exact_step(table, view, size, at, end, true);
    while (at < fast_end) at = chunk_step(table, view, size, at, end, true);
    while (at < end) at = chunk_exact_step(table, view, size, at, end, true);
}

// The chunk's two halves, each from its first line start, one line of each at
// a time: a line's end is known only once its bytes are loaded and compared,
// and the next line waits for it, so two independent lines keep the processor
// busy. Both fold into the one table, which stays small enough for the first
// cache level. Only the first cursor claims slots for new names, so that
// claims come in file order; the second stops at the first line of a name
// the table does not hold, and the first goes on from there when it has
// finished its half.
CHUNK_TARGET static void chunk_kernel_body(ChunkTable *table, const u8 *view, u64 size, u64 begin, u64 end) {
    u64 fast_limit = size > CHUNK_FAST_MARGIN ? size - CHUNK_FAST_MARGIN : 0;
    u64 fast_end = end < fast_limit ? end : fast_limit;
    u64 middle = begin + (end - begin) / 2;
    u64 first = input_line_start_from(view, size, begin, middle);
    u64 second = input_line_start_from(view, size, middle, end);
    u64 first_fast_end = middle < fast_end ? middle : fast_end;
    if (middle >= CHUNK_FAST_FIRST_LINE) {
        while (first < CHUNK_FAST_FIRST_LINE) first = chunk_exact_step(table, view, size, first, middle, true);
        while (first < first_fast_end && second < fast_end) {
            first = chunk_step(table, view, size, first, middle, true);
            u64 next = chunk_step(table, view, size, second, end, false);
            if (__builtin_expect(next == CHUNK_STEP_PARKED, 0)) break;
            second = next;
        }
    }
    chunk_drain(table, view, size, first, middle, first_fast_end);
    chunk_drain(table, view, size, second, end, fast_end);
}
