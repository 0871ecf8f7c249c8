// The lean tally scan, the wide member of the kernel sets (kernel_sets.h) at
// the levels whose vectors take one line at a time: the tally kernel's three
// thirds, cursors and parking (tally_kernel_body.h), with fewer instructions
// per line. A level's file includes its simd_*.h and tally_kernel_body.h
// before this one.
//
// The tally kernel checks every cursor against its end after every line, as
// the next line's start is known only then; here the cursors take
// LEAN_GROUP_ROUNDS lines each between two checks, while every cursor lies
// more than LEAN_GROUP_BYTES before its end. A step in a group advances by at
// most LEAN_LINE_BYTES: a line that is longer, or of a name that the cursor
// may not claim, stops its cursor there (the step gives the line itself and
// marks the group stopped), and after the group the tally kernel's own round
// takes that line, parking the cursor as the tally kernel does. So a stopped
// cursor's lines may fold in another order than in the tally kernel, which
// the table is told of (ChunkTable.any_fold_order). The step itself is the tally
// step with its temperature entry found without reversing the key's bytes
// (lean_temperatures.h) and its bit counts without the compiler's zeroing.
#pragma once

#include "../keys/lean_temperatures.h"

enum : u64 {
    // Rounds of one line of each cursor between two checks of their ends.
    LEAN_GROUP_ROUNDS = 8,
    // The most that a step in a group advances its cursor: a line of the
    // fast form is at most 32 bytes of name and ";", 5 of text and its line
    // feed.
    LEAN_LINE_BYTES = 64,
    LEAN_GROUP_BYTES = LEAN_GROUP_ROUNDS * LEAN_LINE_BYTES,
};

// simd_first. At a level with BMI1, without the zeroing of the result's
// register that the compiler puts before each tzcnt for the processors whose
// tzcnt waits on that register's old value (Intel's before Skylake): one
// instruction a line.
SIMD_TARGET static inline u64 lean_first(u64 bits) {
    if constexpr ((u32)SIMD_LEVEL == (u32)KERNEL_LEVEL_BASELINE) {
        return simd_first(bits);
    } else {
        u64 index;
        __asm__("tzcnt %1, %0" : "=r"(index) : "r"(bits));
        return index;
    }
}

// The line at `line` by Attempt 01's rules within a group, in the view: the
// next line start, or the line itself, with *stopped set, when its line feed
// lies LEAN_LINE_BYTES or more after it or it is of a name that the cursor
// may not claim. The group keeps the window's LEAN_GROUP_BYTES from every
// cursor in the window, so the search reads only there.
SIMD_TARGET __attribute__((noinline, cold)) static const u8 *lean_exact_step(const TallySteps &steps, u32 *stopped,
                                                                              const u8 *line, bool claim) {
    u64 length = 0;
    while (length < LEAN_LINE_BYTES && line[length] != '\n') length += 1;
    if (length == LEAN_LINE_BYTES) {
        *stopped = 1;
        return line;
    }
    const u8 *next = tally_exact_step(steps, line, claim);
    if (next == TALLY_STEP_PARKED) {
        *stopped = 1;
        return line;
    }
    return next;
}

// A line of the fast form whose name is not in its home slot, as
// tally_other_slot takes it, stopping as lean_exact_step does.
SIMD_TARGET __attribute__((noinline)) static const u8 *lean_other_slot(const TallySteps &steps, u32 *stopped,
                                                                       const u8 *line, u64 name_length, u64 line_feed,
                                                                       bool claim) {
    if (chunk_table_add_fast_line(steps.table, steps.bytes, line, name_length, line_feed, false)) {
        return line + line_feed + 1;
    }
    return lean_exact_step(steps, stopped, line, claim);
}

SIMD_TARGET static inline const TemperatureEntry *lean_temperature_entry(u64 key) {
    if (SIMD_EXTRACT_BITS_FAST) return lean_temperature_at(simd_extract_bits(key, LEAN_TEMPERATURE_INDEX_BITS));
    return temperature_table_entry(chunk_temperatures.entries, key);
}

// One line as tally_step takes it, for a step within a group.
SIMD_TARGET static inline const u8 *lean_step(const TallySteps &steps, u32 *stopped, const u8 *line, bool claim) {
    SimdBytes bytes = simd_load(line);
    u64 semicolons = simd_match(bytes, steps.semicolon);
    u64 name_length = lean_first(semicolons);
    u64 line_feed = lean_first(simd_match(bytes, steps.line_feed));
    u64 key = simd_word_load(line + line_feed - 7) & chunk_temperature_key_mask(line_feed - name_length);
    const TemperatureEntry *temperature = lean_temperature_entry(key);
    SimdBytes name_key = simd_keep(bytes, simd_mask_through(name_length & 31));
    u64 home = station_key_home_offset(simd_key_word(line, name_length, name_key), name_length);
    ChunkSlot *slot = (ChunkSlot *)((u8 *)steps.slots + home);
    // Read before the compare, both by the extracted index: no address of
    // the entry to keep.
    s64 reading = temperature->integer;
    if (__builtin_expect(temperature->key == key, 1)) {
        if (__builtin_expect(simd_equal_through(bytes, slot->key, semicolons, name_length & 31), 1)) {
            chunk_fold(steps.table, slot, reading, steps.bytes, line, name_length);
            return line + line_feed + 1;
        }
        return lean_other_slot(steps, stopped, line, name_length, line_feed, claim);
    }
    return lean_exact_step(steps, stopped, line, claim);
}

// Where a cursor may start a group: LEAN_GROUP_BYTES before where its fast
// way ends, or nowhere.
static inline const u8 *lean_group_end(const u8 *start, const u8 *fast_end) {
    return fast_end - start > (s64)LEAN_GROUP_BYTES ? fast_end - LEAN_GROUP_BYTES : start;
}

// The tally kernel's contract (tally_kernel.h), by its three thirds, its
// parking and its draining, with the cursors' lines taken in groups.
SIMD_TARGET static u64 lean_tally_body(ChunkTable *table, const TallyWindow *window, u64 start, u64 end) {
    table->kernel_levels_ran |= 1u << SIMD_LEVEL;
    if (!table->any_fold_order) chunk_table_allow_any_fold_order(table);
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
    const u8 *first_group_end = lean_group_end(first, first_fast_end);
    const u8 *second_group_end = lean_group_end(second, second_fast_end);
    const u8 *third_group_end = lean_group_end(third, third_fast_end);
    u64 parked_lines = TALLY_PARKED_LINES;
    u32 stopped = 0;
    while (first < first_fast_end && second < second_fast_end && third < third_fast_end) {
        while (first < first_group_end && second < second_group_end && third < third_group_end) {
            for (u64 round = 0; round < LEAN_GROUP_ROUNDS; round += 1) {
                __builtin_prefetch(first + TALLY_PREFETCH_BYTES);
                __builtin_prefetch(second + TALLY_PREFETCH_BYTES);
                __builtin_prefetch(third + TALLY_PREFETCH_BYTES);
                first = lean_step(steps, &stopped, first, true);
                second = lean_step(steps, &stopped, second, false);
                third = lean_step(steps, &stopped, third, false);
            }
            if (__builtin_expect(stopped, 0)) break;
        }
        stopped = 0;
        // One round the tally kernel's way: a cursor that stopped takes its
        // line now, and one that may not claim it parks, the first going on
        // alone for a while as in the tally kernel.
        if (!(first < first_fast_end && second < second_fast_end && third < third_fast_end)) break;
        first = tally_step(steps, first, true);
        const u8 *next = tally_step(steps, second, false);
        bool parked = next == TALLY_STEP_PARKED;
        if (!parked) {
            second = next;
            next = tally_step(steps, third, false);
            parked = next == TALLY_STEP_PARKED;
            if (!parked) third = next;
        }
        if (parked) {
            for (u64 line = 0; line < parked_lines && first < first_fast_end; line += 1) {
                first = tally_step(steps, first, true);
            }
            parked_lines *= 2;
        }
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
