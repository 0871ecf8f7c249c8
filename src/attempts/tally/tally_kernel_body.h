// The tally scan that every kernel level compiles, against the primitives of
// the instruction-set layer (simd.h): the level's file includes its simd_*.h
// before this one.
//
// A line of the common form (its name and ";" within the 32 bytes from its
// start, a temperature of the forms of temperature_keys.h, a name that the
// table holds) goes the fast way: one 32-byte load finds its ";" and its line
// feed, the 8 bytes that end at the line feed are its temperature's key, whose
// one compare tells both that the text is of those forms and that the line
// ends there, a 32-byte compare finds its station in its home slot, and one
// add folds it. The key's entry is found by one bit extraction where the
// level has it (tally_temperatures.h), by a multiply otherwise. Every other
// line takes Attempt 01's rules, in the view.
#pragma once

#include "../keys/chunk_temperatures.h"
#include "../frame/line_rules.h"
#include "tally_kernel.h"
#include "../keys/tally_temperatures.h"

enum : u64 {
    // Pieces shorter than this take one cursor.
    TALLY_SPLIT_BYTES = 3 * 4096,
    // Lines that the first cursor takes alone after another has parked,
    // before that one tries its line again; doubled at every park, so that a
    // name that only the later thirds hold costs few tries.
    TALLY_PARKED_LINES = 64,
    // How far ahead of each cursor the input is asked for.
    TALLY_PREFETCH_BYTES = 1024,
};

// What every step reads and does not change, in registers: through the table
// the compiler would load them again after each store into a slot.
struct TallySteps {
    ChunkTable *table;
    ChunkSlot *slots;
    const u8 *bytes;  // the window's
    const u8 *view;
    u64 size;
    SimdByte semicolon;
    SimdByte line_feed;
};

// What a step gives for a line of a name that the table does not hold yet,
// when it may not claim one: above every line.
static const u8 *const TALLY_STEP_PARKED = (const u8 *)~0ull;

// The line at `line` by Attempt 01's rules, in the view: the next line start;
// the file's end when no complete line is left; TALLY_STEP_PARKED.
SIMD_TARGET __attribute__((noinline, cold)) static const u8 *tally_exact_step(const TallySteps &steps,
                                                                               const u8 *line, bool claim) {
    u64 next = chunk_table_add_exact_line(steps.table, steps.view, steps.size, (u64)(line - steps.bytes), claim);
    if (next == CHUNK_LINE_NOT_CLAIMED) return TALLY_STEP_PARKED;
    return steps.bytes + (next == 0 ? steps.size : next);
}

// A line of the fast form whose name is not in its home slot: folded if the
// table holds the name elsewhere (or drops it), otherwise by the exact step,
// which claims it in the view.
SIMD_TARGET __attribute__((noinline)) static const u8 *tally_other_slot(const TallySteps &steps, const u8 *line,
                                                                       u64 name_length, u64 line_feed, bool claim) {
    if (chunk_table_add_fast_line(steps.table, steps.bytes, line, name_length, line_feed, false)) {
        return line + line_feed + 1;
    }
    return tally_exact_step(steps, line, claim);
}

SIMD_TARGET static inline const TemperatureEntry *tally_temperature_entry(u64 key) {
    if (SIMD_EXTRACT_BITS_FAST) {
        return tally_temperature_at(simd_extract_bits(tally_temperature_index_word(key), TALLY_TEMPERATURE_INDEX_BITS));
    }
    return temperature_table_entry(chunk_temperatures.entries, key);
}

// One line, the fast way when it can: the next line start, as
// tally_exact_step gives it. Only for lines from the window's
// TALLY_FAST_BEFORE-th byte on and more than TALLY_FAST_AFTER before its end,
// so that every byte it reads lies in the window.
SIMD_TARGET static inline const u8 *tally_step(const TallySteps &steps, const u8 *line, bool claim) {
    SimdBytes bytes = simd_load(line);
    u64 semicolons = simd_match(bytes, steps.semicolon);
    u64 name_length = simd_first(semicolons);
    u64 line_feed = simd_find(bytes, steps.line_feed);
    // The distance from the ";" to the line feed picks the key's mask; any
    // other distance, a line feed before the ";" or none at all, keeps nothing.
    u64 key = simd_word_load(line + line_feed - 7) & chunk_temperature_key_mask(line_feed - name_length);
    const TemperatureEntry *temperature = tally_temperature_entry(key);
    // Worked out beside the temperature rather than after it: a name that is
    // no key (no ";" in the 32 bytes) gives some slot, which the temperature
    // then refuses. The mask's index is cut to the 32 bytes it covers.
    SimdBytes name_key = simd_keep(bytes, simd_mask_through(name_length & 31));
    u64 home = station_key_home_offset(simd_key_word(line, name_length, name_key), name_length);
    ChunkSlot *slot = (ChunkSlot *)((u8 *)steps.slots + home);
    if (__builtin_expect(temperature->key == key, 1)) {
        if (__builtin_expect(simd_equal_through(bytes, slot->key, semicolons, name_length & 31), 1)) {
            chunk_fold(steps.table, slot, temperature->integer, steps.bytes, line, name_length);
            return line + line_feed + 1;
        }
        return tally_other_slot(steps, line, name_length, line_feed, claim);
    }
    return tally_exact_step(steps, line, claim);
}

// Where the fast way may go: lines that start in [first, end).
struct TallyFastLines {
    const u8 *first;
    const u8 *end;
};

// The lines of one cursor from `line` while they start before `end`, claiming
// new names: the next line start after them, or the file's end when no
// complete line is left.
SIMD_TARGET static const u8 *tally_drain(const TallySteps &steps, TallyFastLines fast, const u8 *line,
                                         const u8 *end) {
    const u8 *fast_end = end < fast.end ? end : fast.end;
    while (line < end && line < fast.first) line = tally_exact_step(steps, line, true);
    while (line < fast_end) {
        __builtin_prefetch(line + TALLY_PREFETCH_BYTES);
        line = tally_step(steps, line, true);
    }
    while (line < end) line = tally_exact_step(steps, line, true);
    return line;
}

// The three thirds of [start, end), each from its first line start, a line of
// each at a time. All fold into the one table, which stays small enough for
// the first cache level. Only the first cursor claims slots for new names, so
// that claims come in file order; the others park at a line of a name the
// table does not hold yet (a fresh table parks them at their first line), and
// the first goes on alone for a while, most often claiming that name, before
// they try again. Then each third is finished in file order.
SIMD_TARGET static u64 tally_kernel_body(ChunkTable *table, const TallyWindow *window, u64 start, u64 end) {
    table->kernel_levels_ran |= 1u << SIMD_LEVEL;
    const u8 *bytes = window->bytes;
    TallySteps steps = {table,       table->slots,          bytes, window->view, window->size,
                        simd_byte_held(';'), simd_byte_held('\n')};
    TallyFastLines fast = {bytes + window->begin + TALLY_FAST_BEFORE,
                           bytes + (window->end > TALLY_FAST_AFTER ? window->end - TALLY_FAST_AFTER : 0)};
    const u8 *last = bytes + end;
    if (end - start < TALLY_SPLIT_BYTES) return (u64)(tally_drain(steps, fast, bytes + start, last) - bytes);
    u64 first_third = start + (end - start) / 3;
    u64 second_third = start + (end - start) / 3 * 2;
    const u8 *first_end = bytes + first_third;
    const u8 *second_end = bytes + second_third;
    // A third in which no line starts leaves its cursor at its end.
    const u8 *first = bytes + start;
    const u8 *second_start = bytes + input_line_start_after(bytes, window->size, start, first_third, second_third);
    const u8 *third_start = bytes + input_line_start_after(bytes, window->size, start, second_third, end);
    const u8 *second = second_start;
    const u8 *third = third_start;
    // The lines before the fast way's first go the exact way, before the
    // cursors start.
    first = tally_drain(steps, fast, first, first_end < fast.first ? first_end : fast.first);
    const u8 *first_fast_end = first_end < fast.end ? first_end : fast.end;
    const u8 *second_fast_end = second_end < fast.end ? second_end : fast.end;
    const u8 *third_fast_end = last < fast.end ? last : fast.end;
    u64 parked_lines = TALLY_PARKED_LINES;
    while (first < first_fast_end && second < second_fast_end && third < third_fast_end) {
        while (first < first_fast_end) {
            __builtin_prefetch(first + TALLY_PREFETCH_BYTES);
            __builtin_prefetch(second + TALLY_PREFETCH_BYTES);
            __builtin_prefetch(third + TALLY_PREFETCH_BYTES);
            first = tally_step(steps, first, true);
            // A parked step gives TALLY_STEP_PARKED, past every end.
            const u8 *next = tally_step(steps, second, false);
            if (__builtin_expect(next >= second_fast_end, 0)) {
                if (next != TALLY_STEP_PARKED) second = next;
                break;
            }
            second = next;
            next = tally_step(steps, third, false);
            if (__builtin_expect(next >= third_fast_end, 0)) {
                if (next != TALLY_STEP_PARKED) third = next;
                break;
            }
            third = next;
        }
        for (u64 line = 0; line < parked_lines && first < first_fast_end; line += 1) {
            first = tally_step(steps, first, true);
        }
        parked_lines *= 2;
    }
    // A third's lines run into the next third's first line, or, when the next
    // third has no line start, beyond it: the line start after the piece is
    // where the last third with a line start of its own ends.
    const u8 *after = tally_drain(steps, fast, first, first_end);
    const u8 *second_after = tally_drain(steps, fast, second, second_end);
    const u8 *third_after = tally_drain(steps, fast, third, last);
    if (second_start < second_end) after = second_after;
    if (third_start < last) after = third_after;
    return (u64)(after - bytes);
}
