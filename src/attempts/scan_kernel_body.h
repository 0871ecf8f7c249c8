// The scan loop that every kernel compiles for its own instruction set. The
// kernel's file defines, before it includes this one:
//   SCAN_TARGET                      the target attribute of all its functions
//   ScanBytes                        32 bytes of input in registers
//   scan_bytes_load(bytes)           32 bytes from anywhere
//   scan_bytes_semicolon(v)          the index of the first ";", 32 for none
//   scan_bytes_keep(v, mask)         v and the 32 bytes at mask
//   scan_bytes_equal(v, stored)      against 32 bytes at a 32-byte boundary
//   scan_bytes_store(v, to)          32 bytes out
//   scan_block_line_feeds(block)     bit i set where byte i of 64 is "\n"
//   scan_trailing_zeros(bits)        64 for no bit
//   scan_bit_count(bits)
//
// The work of a line has no dependence on the line before it: the line feeds of
// a chunk are found first, 64 bytes at a step, so every line's start and end are
// known before its name and temperature are looked at. Lines of the common form
// (a name under 32 bytes, a temperature of temperature_lookup's forms) go the
// fast way; every other line takes Attempt 01's rules byte by byte.
//
// The fast way is bound by the processor's integer units, so it keeps to few
// integer operations: lookups by byte offset, masks from tables, the vector
// units for the name.
#pragma once

#include "line_rules.h"
#include "scan_kernel.h"

enum : u64 {
    // The fast way reads 8 bytes before a line feed, and 64 from a line start or
    // a block: lines that start earlier or later than this go the exact way.
    SCAN_FAST_FIRST_LINE = 8,
    SCAN_FAST_MARGIN = 64,
};

SCAN_TARGET static inline u64 scan_load_word(const u8 *bytes) {
    u64 word;
    __builtin_memcpy(&word, bytes, sizeof(word));
    return word;
}

// The offsets from `begin` of every line feed in [begin, end), in order. Writes
// up to 8 entries past the count. Reads 64-byte blocks from `begin`, so up to 63
// bytes past `end`.
SCAN_TARGET static inline u32 scan_find_line_feeds(const u8 *view, u64 begin, u64 end, u16 *offsets) {
    u32 count = 0;
    for (u64 block = begin; block < end; block += 64) {
        u64 bits = scan_block_line_feeds(view + block);
        if (end - block < 64) bits &= ((u64)1 << (end - block)) - 1;
        u32 base = (u32)(block - begin);
        u32 found = (u32)scan_bit_count(bits);
        u16 *out = offsets + count;
        // Eight writes whatever the count, so that the branch on the count is
        // all but never taken; entries past the count are never read.
        for (u32 k = 0; k < 8; k += 1) {
            // Plain stores: gathered into a vector, they cost more than they
            // save, and the compiler cannot gather what it cannot see together.
            __asm__("" : "+r"(out));
            out[k] = (u16)(base + scan_trailing_zeros(bits));
            bits &= bits - 1;
        }
        for (u32 k = 8; bits != 0; k += 1) {
            out[k] = (u16)(base + scan_trailing_zeros(bits));
            bits &= bits - 1;
        }
        count += found;
    }
    return count;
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
    u16 *offsets = index->line_feed_offsets;
    StationIndexSlot *slots = index->slots;
    const TemperatureEntry *temperatures = index->temperatures;
    while (line_start < fast_end) {
        u64 chunk_begin = line_start;
        u64 chunk_end = fast_end - chunk_begin > SCAN_CHUNK_BYTES ? chunk_begin + SCAN_CHUNK_BYTES : fast_end;
        u32 count = scan_find_line_feeds(view, chunk_begin, chunk_end, offsets);
        if (count == 0) {
            // A line longer than the chunk.
            u64 next = scan_exact_line(index, view, size, line_start);
            if (next == 0) return line_start;
            line_start = next;
        }
        u32 i = 0;
        while (i < count) {
            u64 line_feed = chunk_begin + offsets[i];
            const u8 *line = view + line_start;
            ScanBytes bytes = scan_bytes_load(line);
            u64 name_length = scan_bytes_semicolon(bytes);
            // Wraps round when the ";" lies past the line feed.
            u64 text_length = line_feed - line_start - name_length - 1;
            f64 value;
            if (name_length < STATION_KEY_BYTES &&
                temperature_lookup(temperatures, scan_load_word(view + line_feed - 8), text_length, &value)) {
                const u8 *mask = scan_keep_mask + 31 - name_length;
                ScanBytes key = scan_bytes_keep(bytes, mask);
                u64 home = station_index_home_offset(scan_load_word(line) & scan_load_word(mask), name_length);
                StationIndexSlot *slot = (StationIndexSlot *)((u8 *)slots + home);
                if (scan_bytes_equal(key, slot->key)) {
                    station_index_fold(slot, value);
                } else {
                    alignas(32) u8 stored[STATION_KEY_BYTES];
                    scan_bytes_store(key, stored);
                    station_index_add(index, stored, {line, (u32)name_length}, (u32)(home / sizeof(StationIndexSlot)),
                                      value);
                }
                line_start = line_feed + 1;
                i += 1;
                continue;
            }
            u64 next = scan_exact_line(index, view, size, line_start);
            if (next == 0) return line_start;
            line_start = next;
            while (i < count && chunk_begin + offsets[i] < line_start) i += 1;
        }
    }
    while (line_start < end) {
        u64 next = scan_exact_line(index, view, size, line_start);
        if (next == 0) return line_start;
        line_start = next;
    }
    return line_start;
}
