/*
 * Finds the first difference between two result lines and words it for the user. A byte comparison
 * settles equality first; only unequal lines are walked entry by entry to name a station. When no
 * station can explain the difference, the byte offset from the first step is reported instead. The
 * verdict then turns the kind of difference into one line of text.
 */
#include "result_line_compare.h"

#include "../memory/format.h"

// An entry's name runs to its last "=": the numbers after it hold none.
static StringSlice result_line_entry_name(StringSlice entry) {
    // Searching from the end keeps a "=" inside a name: "A=b=1" stops with end at 4 and gives
    // "A=b". An entry without "=" gives an empty name.
    u32 end = entry.count;
    while (end > 0 && entry.bytes[end - 1] != '=') end -= 1;
    return slice_make(entry.bytes, end > 0 ? end - 1 : 0);
}

// The line's entry of the station, or an entry of no bytes.
static StringSlice result_line_entry_of(const ResultLineText *line, StringSlice station) {
    for (u32 i = 0; i < line->entry_count; i += 1) {
        if (slices_equal(result_line_entry_name(line->entries[i]), station)) return line->entries[i];
    }
    return {};
}

ResultLineDifference result_line_compare(const ResultLineText *reference, const ResultLineText *other) {
    ResultLineDifference difference = {};
    // Stopping at the shorter size keeps the reads inside both lines. If one line is the start of
    // the other, say 10 and 12 bytes, byte ends at 10 and the size test below tells them apart.
    u64 common = reference->size < other->size ? reference->size : other->size;
    u64 byte = 0;
    while (byte < common && reference->bytes[byte] == other->bytes[byte]) byte += 1;
    if (byte == common && reference->size == other->size) return difference;

    u32 entry = 0;
    while (entry < reference->entry_count && entry < other->entry_count &&
           slices_equal(reference->entries[entry], other->entries[entry])) {
        entry += 1;
    }
    // The reference names the station while it has entries left. With A, B, C against A, C the
    // walk stops at index 1, the station is B, and the other line's entry comes back empty.
    if (entry < reference->entry_count) {
        difference.station = result_line_entry_name(reference->entries[entry]);
    } else if (entry < other->entry_count) {
        difference.station = result_line_entry_name(other->entries[entry]);
    }
    if (entry < reference->entry_count || entry < other->entry_count) {
        difference.reference_entry = result_line_entry_of(reference, difference.station);
        difference.other_entry = result_line_entry_of(other, difference.station);
        // The same entry elsewhere in the other line: the order differs.
        if (!slices_equal(difference.reference_entry, difference.other_entry)) {
            difference.kind = RESULT_LINES_DIFFER_AT_STATION;
            return difference;
        }
    }
    // Clears the station and entries filled in above, so that a byte difference carries its offset
    // alone.
    difference = {};
    difference.kind = RESULT_LINES_DIFFER_AT_BYTE;
    difference.byte = byte;
    return difference;
}

static StringSlice result_line_entry_shown(StringSlice entry) {
    return entry.count ? entry : SLICE_LITERAL("nothing");
}

// The text lives in the arena, so it must be written out before the caller pops it, as run_verify
// does.
StringSlice result_line_verdict(Arena *arena, StringSlice label, const ResultLineDifference *difference) {
    switch (difference->kind) {
    case RESULT_LINES_EQUAL:
        return format_to_arena(arena, "%.*s - same result line as Attempt 01\n", (int)label.count,
                               (const char *)label.bytes);
    case RESULT_LINES_DIFFER_AT_STATION: {
        StringSlice reference = result_line_entry_shown(difference->reference_entry);
        StringSlice other = result_line_entry_shown(difference->other_entry);
        return format_to_arena(arena,
                               "%.*s - differs from Attempt 01 at \"%.*s\": Attempt 01 has \"%.*s\", %.*s has "
                               "\"%.*s\"\n",
                               (int)label.count, (const char *)label.bytes, (int)difference->station.count,
                               (const char *)difference->station.bytes, (int)reference.count,
                               (const char *)reference.bytes, (int)label.count, (const char *)label.bytes,
                               (int)other.count, (const char *)other.bytes);
    }
    case RESULT_LINES_DIFFER_AT_BYTE:
        break;
    }
    return format_to_arena(arena, "%.*s - differs from Attempt 01 at byte %llu of the result line\n",
                           (int)label.count, (const char *)label.bytes, (unsigned long long)difference->byte);
}
