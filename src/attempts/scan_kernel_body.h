// The scan loop that every kernel compiles for its own instruction set. The
// kernel's file defines, before it includes this one:
//   SCAN_TARGET                      the target attribute of all its functions
//   ScanBytes                        32 bytes of input in registers
//   scan_bytes_load(bytes)           32 bytes from anywhere
//   scan_bytes_semicolon(v)          the index of the first ";", 32 for none
//   scan_bytes_line_feed(v)          the index of the first line feed, 32 for none
//   scan_bytes_keep(v, mask)         v and the 32 bytes at mask
//   scan_bytes_equal(v, stored)      against 32 bytes at a 32-byte boundary
//
// A line of the common form (a name under 32 bytes and its whole line within
// the 32 bytes from its start, a temperature of temperature_lookup's forms)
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

#include "line_rules.h"
#include "scan_kernel.h"

enum : u64 {
    // The fast way reads 8 bytes before a line feed, and 32 from a line start:
    // lines that start earlier or later than this go the exact way.
    SCAN_FAST_FIRST_LINE = 8,
    SCAN_FAST_MARGIN = 64,
};

SCAN_TARGET static inline u64 scan_load_word(const u8 *bytes) {
    u64 word;
    __builtin_memcpy(&word, bytes, sizeof(word));
    return word;
}

struct ScanLine {
    StationIndexSlot *slot;  // null when the name is not in its home slot
    f64 value;
    u64 next;  // the start of the line after it
};

// The line at `line_start` the fast way; false when it is not of the fast form.
SCAN_TARGET static inline bool scan_fast_line(const u8 *view, u64 line_start, StationIndexSlot *slots,
                                              const TemperatureEntry *temperatures, ScanLine *out) {
    const u8 *line = view + line_start;
    ScanBytes bytes = scan_bytes_load(line);
    u64 name_length = scan_bytes_semicolon(bytes);
    u64 line_feed = scan_bytes_line_feed(bytes);
    // Wraps round when the ";" lies past the line feed.
    u64 text_length = line_feed - name_length - 1;
    if (line_feed >= 32 ||
        !temperature_lookup(temperatures, scan_load_word(line + line_feed - 8), text_length, &out->value)) {
        return false;
    }
    const u8 *mask = scan_keep_mask + 31 - name_length;
    ScanBytes key = scan_bytes_keep(bytes, mask);
    u64 home = station_index_home_offset(scan_load_word(line) & scan_load_word(mask), name_length);
    StationIndexSlot *slot = (StationIndexSlot *)((u8 *)slots + home);
    out->slot = scan_bytes_equal(key, slot->key) ? slot : 0;
    out->next = line_start + line_feed + 1;
    return true;
}

// One line by Attempt 01's rules: the start of the next line, or 0 when no
// complete line starts there.
SCAN_TARGET __attribute__((noinline, cold)) static u64 scan_exact_line(StationIndex *index, const u8 *view, u64 size,
                                                                       u64 line_start) {
    InputLine line;
    if (!input_line_at(view, size, line_start, &line)) return 0;
    station_index_add_name(index, line.name, parse_temperature(line.temperature));
    return line.next;
}

// A name that is not in its home slot: elsewhere in the table, new, or dropped.
SCAN_TARGET __attribute__((noinline)) static void scan_other_slot(StationIndex *index, const u8 *view, u64 line_start,
                                                                 f64 value) {
    u64 name_length = scan_bytes_semicolon(scan_bytes_load(view + line_start));
    station_index_add_name(index, {view + line_start, (u32)name_length}, value);
}

// The first cursor's step: one line in order, whatever it holds. The start of
// the next line, or 0 when no complete line is left.
SCAN_TARGET static inline u64 scan_step_in_order(StationIndex *index, const u8 *view, u64 size, u64 line_start,
                                                 StationIndexSlot *slots, const TemperatureEntry *temperatures) {
    ScanLine line;
    if (!scan_fast_line(view, line_start, slots, temperatures, &line)) {
        return scan_exact_line(index, view, size, line_start);
    }
    if (line.slot) {
        station_index_fold(line.slot, line.value);
    } else {
        scan_other_slot(index, view, line_start, line.value);
    }
    return line.next;
}

SCAN_TARGET static u64 scan_kernel_body(StationIndex *index, const u8 *view, u64 size, u64 start, u64 end) {
    scan_kernel_mark_run(SCAN_KERNEL_FUNCTION);
    u64 line_start = start;
    u64 fast_end = size > SCAN_FAST_MARGIN ? size - SCAN_FAST_MARGIN : 0;
    if (fast_end > end) fast_end = end;
    while (line_start < end && line_start < SCAN_FAST_FIRST_LINE) {
        u64 next = scan_exact_line(index, view, size, line_start);
        if (next == 0) return line_start;
        line_start = next;
    }
    StationIndexSlot *slots = index->slots;
    const TemperatureEntry *temperatures = index->temperatures;
    StationIndexSlot **noted_slots = index->noted_slots;
    f64 *noted_values = index->noted_values;
    while (line_start < fast_end) {
        // The second span starts after the first line feed from SCAN_SPAN_BYTES on.
        u64 second_start = line_start + SCAN_SPAN_BYTES;
        if (fast_end - line_start >= 2 * SCAN_SPAN_BYTES + 128) {
            u64 limit = second_start + 64;
            while (second_start < limit && view[second_start - 1] != '\n') second_start += 1;
        }
        if (second_start + SCAN_SPAN_BYTES > fast_end || view[second_start - 1] != '\n') {
            // Near the end, or a long line there: one cursor for a while.
            u64 next = scan_step_in_order(index, view, size, line_start, slots, temperatures);
            if (next == 0) return line_start;
            line_start = next;
            continue;
        }
        u64 second_end = second_start + SCAN_SPAN_BYTES;
        u64 second = second_start;
        u64 first = line_start;
        StationIndexSlot **noted_slot = noted_slots;
        f64 *noted_value = noted_values;
        // Both cursors while the second one's lines are of the fast form with a
        // known station; once one is not, the first goes on alone.
        while (first < second_start && second < second_end) {
            ScanLine line;
            if (!scan_fast_line(view, second, slots, temperatures, &line) || !line.slot) break;
            *noted_slot++ = line.slot;
            *noted_value++ = line.value;
            second = line.next;
            u64 next = scan_step_in_order(index, view, size, first, slots, temperatures);
            if (next == 0) return first;
            first = next;
        }
        while (first < second_start) {
            u64 next = scan_step_in_order(index, view, size, first, slots, temperatures);
            if (next == 0) return first;
            first = next;
        }
        if (first != second_start) {
            // The first cursor ran across the second span's start, which was
            // no line start after all.
            line_start = first;
            continue;
        }
        for (u64 i = 0; noted_slots + i < noted_slot; i += 1) station_index_fold(noted_slots[i], noted_values[i]);
        line_start = second;
    }
    while (line_start < end) {
        u64 next = scan_exact_line(index, view, size, line_start);
        if (next == 0) return line_start;
        line_start = next;
    }
    return line_start;
}
