// Where an attempt's result line first differs from Attempt 01's, told as a
// user reads the line: the station and both its entries.
#pragma once

#include "../attempts/frame/result_line.h"

enum ResultLineDifferenceKind : u32 {
    RESULT_LINES_EQUAL,
    // At a station: its entries differ, or one line has it and the other not.
    RESULT_LINES_DIFFER_AT_STATION,
    // In something other than an entry (their order, say): at a byte.
    RESULT_LINES_DIFFER_AT_BYTE,
};

struct ResultLineDifference {
    ResultLineDifferenceKind kind;
    // At a station: its name, and its entry in each line; an entry of no
    // bytes is none.
    StringSlice station;
    StringSlice reference_entry;
    StringSlice other_entry;
    // At a byte: its offset in the lines.
    u64 byte;
};

// The first difference of `other` from `reference`, entry by entry in slot
// order: the station of the first entry that differs, with its entry in each
// line wherever it lies there.
ResultLineDifference result_line_compare(const ResultLineText *reference, const ResultLineText *other);

// The verdict on one attempt, one line in the arena, for example
// "Attempt 02 - same result line as Attempt 01\n".
StringSlice result_line_verdict(Arena *arena, StringSlice label, const ResultLineDifference *difference);
