// The lean tally scan, the wide member of the AVX2 level's kernel set
// (kernel_sets.h): the tally kernel's three thirds, cursors and parking
// (tally_kernel_body.h), with fewer instructions per line. Written against
// the primitives of any level (compiled at the baseline it ran 5% slower than
// the baseline's tally kernel, which stays that level's wide member). A
// level's file includes its simd_*.h and tally_kernel_body.h before this one.
//
// The tally kernel checks every cursor against its end after every line, as
// the next line's start is known only then; here the cursors take
// LEAN_GROUP_ROUNDS rounds of one line each between two checks, while every
// cursor lies more than LEAN_GROUP_BYTES before its end. A step in a group
// advances by at most LEAN_LINE_BYTES: at a line that is longer, or of a name
// that the cursor may not claim, the group stops (the step gives the line
// itself and notes its cursor), and every later step of the group gives its
// line unchanged. The tally kernel's own loop then goes on from that cursor's
// step, taking that line and parking the cursor as the tally kernel does, so
// the lines fold in the tally kernel's very order and the tables come out the
// same. The step itself is the tally step with its temperature entry found
// without reversing the key's bytes (lean_temperatures.h) and its bit counts
// without the compiler's zeroing.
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

// The line at `line` of cursor `cursor` (1 to 3; the first claims) by
// Attempt 01's rules within a group, in the view: the next line start, or the
// line itself, with *stopped set to the cursor, when the line feed that ends
// it (the first after its ";": a name may hold line feeds) lies
// LEAN_LINE_BYTES or more after it, or it is of a name that the cursor may
// not claim. The group keeps the window's LEAN_GROUP_BYTES from every cursor
// in the window, so the search reads only there.
SIMD_TARGET __attribute__((noinline, cold)) static const u8 *lean_exact_step(const TallySteps &steps, u32 *stopped,
                                                                              const u8 *line, u32 cursor) {
    u64 length = 0;
    while (length < LEAN_LINE_BYTES && line[length] != ';') length += 1;
    while (length < LEAN_LINE_BYTES && line[length] != '\n') length += 1;
    if (length == LEAN_LINE_BYTES) {
        *stopped = cursor;
        return line;
    }
    const u8 *next = tally_exact_step(steps, line, cursor == 1);
    if (next == TALLY_STEP_PARKED) {
        *stopped = cursor;
        return line;
    }
    return next;
}

// A line of the fast form whose name is not in its home slot, as
// tally_other_slot takes it, stopping as lean_exact_step does.
SIMD_TARGET __attribute__((noinline)) static const u8 *lean_other_slot(const TallySteps &steps, u32 *stopped,
                                                                       const u8 *line, u64 name_length, u64 line_feed,
                                                                       u32 cursor) {
    if (chunk_table_add_fast_line(steps.table, steps.bytes, line, name_length, line_feed, false)) {
        return line + line_feed + 1;
    }
    return lean_exact_step(steps, stopped, line, cursor);
}

// `index_bits` is LEAN_TEMPERATURE_INDEX_BITS, held in a register by the
// caller: the compiler would otherwise make the constant again for each line.
SIMD_TARGET static inline const TemperatureEntry *lean_temperature_entry(u64 key, u64 index_bits) {
    if (SIMD_EXTRACT_BITS_FAST) return lean_temperature_at(simd_extract_bits(key, index_bits));
    return temperature_table_entry(chunk_temperatures.entries, key);
}

// One line of cursor `cursor` as tally_step takes it, for a step within a
// group; after a stop, the line itself.
SIMD_TARGET static inline const u8 *lean_step(const TallySteps &steps, u32 *stopped, u64 index_bits, const u8 *line,
                                              u32 cursor) {
    if (__builtin_expect(*stopped != 0, 0)) return line;
    SimdBytes bytes = simd_load(line);
    u64 semicolons = simd_match(bytes, steps.semicolon);
    u64 name_length = lean_first(semicolons);
    u64 line_feed = lean_first(simd_match(bytes, steps.line_feed));
    u64 key = simd_word_load(line + line_feed - 7) & chunk_temperature_key_mask(line_feed - name_length);
    const TemperatureEntry *temperature = lean_temperature_entry(key, index_bits);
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
        return lean_other_slot(steps, stopped, line, name_length, line_feed, cursor);
    }
    return lean_exact_step(steps, stopped, line, cursor);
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
    u64 index_bits = LEAN_TEMPERATURE_INDEX_BITS;
    __asm__("" : "+r"(index_bits));
    // The tally kernel's loop, with groups of rounds at the start of a round.
    while (first < first_fast_end && second < second_fast_end && third < third_fast_end) {
        for (;;) {
            while (first < first_group_end && second < second_group_end && third < third_group_end) {
#pragma GCC unroll 8
                for (u64 round = 0; round < LEAN_GROUP_ROUNDS; round += 1) {
                    __builtin_prefetch(first + TALLY_PREFETCH_BYTES);
                    __builtin_prefetch(second + TALLY_PREFETCH_BYTES);
                    __builtin_prefetch(third + TALLY_PREFETCH_BYTES);
                    first = lean_step(steps, &stopped, index_bits, first, 1);
                    second = lean_step(steps, &stopped, index_bits, second, 2);
                    third = lean_step(steps, &stopped, index_bits, third, 3);
                }
                if (__builtin_expect(stopped != 0, 0)) break;
            }
            // A round of the tally kernel's, from the cursor that stopped.
            u32 from = stopped;
            stopped = 0;
            if (from <= 1) {
                if (!(first < first_fast_end)) break;
                __builtin_prefetch(first + TALLY_PREFETCH_BYTES);
                __builtin_prefetch(second + TALLY_PREFETCH_BYTES);
                __builtin_prefetch(third + TALLY_PREFETCH_BYTES);
                first = tally_step(steps, first, true);
            }
            // A parked step gives TALLY_STEP_PARKED, past every end.
            const u8 *next;
            if (from <= 2) {
                next = tally_step(steps, second, false);
                if (__builtin_expect(next >= second_fast_end, 0)) {
                    if (next != TALLY_STEP_PARKED) second = next;
                    break;
                }
                second = next;
            }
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
