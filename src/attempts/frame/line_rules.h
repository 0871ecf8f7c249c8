// What the input's bytes mean, as Attempt 01 reads them and every other attempt
// must read them too: where a line's name and temperature text lie, and the
// temperature's value. Malformed lines are never refused; these rules say what
// becomes of them.
#pragma once

#include "../../platform/string_slice.h"

struct InputLine {
    StringSlice name;         // from the line start to the first ";" after it
    StringSlice temperature;  // from after that ";" to the first line feed after it
    u64 next;                 // the byte after that line feed
};

// The line that starts at `start`, or false when no complete line does: no ";"
// at or after `start`, or no line feed after that ";". A line feed before the
// ";" is part of the name, a later ";" part of the temperature text. Byte counts
// are the low 32 bits of the spans. Reads nothing at or past `size`.
static inline bool input_line_at(const u8 *view, u64 size, u64 start, InputLine *line) {
    u64 semicolon = start;
    while (semicolon < size && view[semicolon] != ';') semicolon += 1;
    if (semicolon >= size) return false;
    u64 line_feed = semicolon + 1;
    while (line_feed < size && view[line_feed] != '\n') line_feed += 1;
    if (line_feed >= size) return false;
    line->name = {view + start, (u32)(semicolon - start)};
    line->temperature = {view + semicolon + 1, (u32)(line_feed - semicolon - 1)};
    line->next = line_feed + 1;
    return true;
}

// What a temperature text (the bytes between ";" and the line feed) holds: a
// leading "-", then digits folded into an integer modulo 2^32 with every other
// byte skipped, up to the first "."; the byte after it is the tenths digit,
// taken unchecked (in the scan it is at most the line feed itself).
struct TemperatureParts {
    bool negative;
    bool has_point;  // without a "." the value is 0.0
    u32 integer;
    u8 tenths;  // the byte after the "." minus "0", wrapping
};

TemperatureParts temperature_parts(StringSlice text);

// The integer plus the tenths times 0.1, negated after a "-"; 0.0 without a ".".
f64 temperature_value(TemperatureParts parts);
f64 parse_temperature(StringSlice text);

// The same reading as a whole number of tenths, with no rounding: the integer
// times 10 plus the tenths, negated after a "-"; 0 without a ".". At most
// (2^32 - 1) * 10 + 255 either way.
s64 temperature_tenths(TemperatureParts parts);

// The first line start at or after `from` and before `to`, or `to` when none
// lies there. Line starts are where the scan from the file's first byte begins
// a line: byte 0, and the byte after each line feed that ends a line (the first
// line feed after a line's ";"). Which line feeds those are is decided by the
// bytes before them alone: a line feed ends a line exactly when the last ";"
// or line feed before it is a ";". Reads nothing outside the view's size bytes.
u64 input_line_start_from(const u8 *view, u64 size, u64 from, u64 to);

// The same when a line start at or before `from` is known, `line_start`: then
// it reads only [line_start, to), so that a copy of those bytes of the file
// suffices (`view` is then the copy's address minus its offset in the file).
u64 input_line_start_after(const u8 *view, u64 size, u64 line_start, u64 from, u64 to);
