// The scan loop that every kernel level compiles, against the primitives of
// the instruction-set layer (simd.h): the level's file includes its
// simd_*.h before this one.
//
// A line of the common form (a name under 32 bytes and its whole line within
// the 32 bytes from its start, a temperature of scan_temperature_lookup's forms)
// goes the fast way: one 32-byte load finds its ";" and its line feed, a
// 32-byte compare its station, one lookup its value. Every other line takes
// Attempt 01's rules byte by byte.
//
// The next line's start depends on this line's end, so one line follows the
// other by the latency of a load and a compare. Two cursors keep the processor
// busy: the first takes the lines of a span in order and folds them at once;
// the second takes the lines of the following span as long as they are of the
// fast form with a station already known, and only notes their slots and
// values, folded when the first cursor has reached the second span's start. So
// every reading is still added in file order, and stations first appear in file
// order. Should the first cursor pass over the second span's start (a line
// without ";" runs across it), the second cursor's notes are dropped.
#pragma once

#include "../frame/line_rules.h"
#include "scan_kernel.h"
#include "../keys/scan_temperatures.h"

enum : u64 {
    // The fast way reads 8 bytes before a line feed, and up to 65 from a line start:
    // lines that start earlier or later than this go the exact way.
    SCAN_FAST_FIRST_LINE = 8,
    SCAN_FAST_MARGIN = 64,
};

struct ScanLine {
    StationIndexSlot *slot;  // null when the name is not in its home slot
    f64 value;
    u64 next;  // the start of the line after it
};

// The line at `line_start` the fast way; false when it is not of the fast form.
SIMD_TARGET static inline bool scan_fast_line(const u8 *view, u64 line_start, StationIndexSlot *slots,
                                              ScanLine *out) {
    const u8 *line = view + line_start;
    SimdBytes bytes = simd_load(line);
    u64 semicolons = simd_match(bytes, simd_byte(';'));
    u64 name_length = simd_first(semicolons);
    u64 line_feed = simd_find(bytes, simd_byte('\n'));
    // Wraps round when the ";" lies past the line feed.
    u64 text_length = line_feed - name_length - 1;
    // The key holds the line feed, so a text followed by anything else fails
    // too: with none in the 32 bytes, the 8 bytes end at byte 32 or later,
    // which the fast margin keeps inside the file.
    if (!scan_temperature_lookup(simd_word_load(line + line_feed - 7), text_length, &out->value)) return false;
    // The slot's key holds the name, its ";" and zeros, so it is this line's
    // name exactly when it agrees with the line up to the ";".
    u64 home = station_key_home_offset(simd_word_through(simd_word_load(line), name_length), name_length);
    StationIndexSlot *slot = (StationIndexSlot *)((u8 *)slots + home);
    out->slot = simd_equal_through(bytes, slot->key, semicolons, name_length) ? slot : 0;
    out->next = line_start + line_feed + 1;
    return true;
}

// One line by Attempt 01's rules: the start of the next line, or 0 when no
// complete line starts there.
SIMD_TARGET __attribute__((noinline, cold)) static u64 scan_exact_line(StationIndex *index, const u8 *view, u64 size,
                                                                       u64 line_start) {
    InputLine line;
    if (!input_line_at(view, size, line_start, &line)) return 0;
    station_index_add_name(index, line.name, parse_temperature(line.temperature));
    return line.next;
}

// A name that is not in its home slot: elsewhere in the table, new, or dropped.
SIMD_TARGET __attribute__((noinline)) static void scan_other_slot(StationIndex *index, const u8 *view, u64 line_start,
                                                                 f64 value) {
    u64 name_length = simd_find(simd_load(view + line_start), simd_byte(';'));
    station_index_add_name(index, {view + line_start, (u32)name_length}, value);
}

// The first cursor's step: one line in order, whatever it holds. The start of
// the next line, or 0 when no complete line is left.
SIMD_TARGET static inline u64 scan_step_in_order(StationIndex *index, const u8 *view, u64 size, u64 line_start,
                                                 StationIndexSlot *slots) {
    ScanLine line;
    if (!scan_fast_line(view, line_start, slots, &line)) {
        return scan_exact_line(index, view, size, line_start);
    }
    if (line.slot) {
        simd_fold_pairs(&line.slot->count, line.value);
    } else {
        scan_other_slot(index, view, line_start, line.value);
    }
    return line.next;
}

// Pointers into the view rather than offsets, which keeps registers free.
struct ScanCursors {
    const u8 *first;       // the first cursor's next line
    const u8 *second;      // the second cursor's next line
    const u8 *second_end;  // where the second cursor stops
    ScanNote *note;        // the second cursor's next note
};

// Both cursors while the second one's lines are of the fast form with a known
// station. It calls nothing, so that its pointers and constants stay in
// registers: at a first-cursor line of any other kind it returns for that line
// to be taken one step on its own, and a second-cursor line of any other kind
// ends the second cursor (its end becomes that line).
SIMD_TARGET __attribute__((noinline)) static void scan_both_cursors(StationIndexSlot *slots, const u8 *first_end,
                                                                   ScanCursors *cursors) {
    const u8 *first = cursors->first;
    const u8 *second = cursors->second;
    const u8 *second_end = cursors->second_end;
    ScanNote *note = cursors->note;
    while (first < first_end && second < second_end) {
        ScanLine ahead;
        if (!scan_fast_line(second, 0, slots, &ahead) || !ahead.slot) {
            second_end = second;
            break;
        }
        *note++ = {ahead.slot, ahead.value};
        second += ahead.next;
        ScanLine line;
        if (!scan_fast_line(first, 0, slots, &line) || !line.slot) break;
        simd_fold_pairs(&line.slot->count, line.value);
        first += line.next;
    }
    *cursors = {first, second, second_end, note};
}

SIMD_TARGET static u64 scan_kernel_body(StationIndex *index, const u8 *view, u64 size, u64 start, u64 end) {
    index->kernel_levels_ran |= 1u << SIMD_LEVEL;
    u64 line_start = start;
    u64 fast_end = size > SCAN_FAST_MARGIN ? size - SCAN_FAST_MARGIN : 0;
    if (fast_end > end) fast_end = end;
    while (line_start < end && line_start < SCAN_FAST_FIRST_LINE) {
        u64 next = scan_exact_line(index, view, size, line_start);
        if (next == 0) return line_start;
        line_start = next;
    }
    StationIndexSlot *slots = index->slots;
    ScanNote *notes = index->notes;
    while (line_start < fast_end) {
        // The second span starts after the first line feed from SCAN_SPAN_BYTES on.
        u64 second_start = line_start + SCAN_SPAN_BYTES;
        if (fast_end - line_start >= 2 * SCAN_SPAN_BYTES + 128) {
            u64 limit = second_start + 64;
            while (second_start < limit && view[second_start - 1] != '\n') second_start += 1;
        }
        if (second_start + SCAN_SPAN_BYTES > fast_end || view[second_start - 1] != '\n') {
            // Near the end, or a long line there: one cursor for a while.
            u64 next = scan_step_in_order(index, view, size, line_start, slots);
            if (next == 0) return line_start;
            line_start = next;
            continue;
        }
        ScanCursors cursors = {view + line_start, view + second_start, view + second_start + SCAN_SPAN_BYTES, notes};
        u64 first;
        for (;;) {
            scan_both_cursors(slots, view + second_start, &cursors);
            first = (u64)(cursors.first - view);
            if (first >= second_start) break;
            u64 next = scan_step_in_order(index, view, size, first, slots);
            if (next == 0) return first;
            cursors.first = view + next;
        }
        if (first != second_start) {
            // The first cursor ran across the second span's start, which was
            // no line start after all.
            line_start = first;
            continue;
        }
        for (ScanNote *noted = notes; noted < cursors.note; noted += 1) simd_fold_pairs(&noted->slot->count, noted->value);
        line_start = (u64)(cursors.second - view);
    }
    while (line_start < end) {
        u64 next = scan_exact_line(index, view, size, line_start);
        if (next == 0) return line_start;
        line_start = next;
    }
    return line_start;
}
