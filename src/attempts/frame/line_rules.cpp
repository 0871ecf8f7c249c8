#include "line_rules.h"

TemperatureParts temperature_parts(StringSlice text) {
    TemperatureParts parts = {};
    u32 index = 0;
    if (text.count != 0 && text.bytes[0] == '-') {
        parts.negative = true;
        index = 1;
    }
    for (; index < text.count; index += 1) {
        u8 byte = text.bytes[index];
        if (byte >= '0' && byte <= '9') {
            parts.integer = parts.integer * 10 + (u32)(byte - '0');
        } else if (byte == '.') {
            parts.has_point = true;
            parts.tenths = (u8)(text.bytes[index + 1] - '0');
            return parts;
        }
    }
    return parts;
}

f64 temperature_value(TemperatureParts parts) {
    if (!parts.has_point) return 0.0;
    f64 value = (f64)parts.integer + (f64)parts.tenths * 0.1;
    return parts.negative ? -value : value;
}

f64 parse_temperature(StringSlice text) { return temperature_value(temperature_parts(text)); }

s64 temperature_tenths(TemperatureParts parts) {
    if (!parts.has_point) return 0;
    s64 tenths = (s64)parts.integer * 10 + parts.tenths;
    return parts.negative ? -tenths : tenths;
}

// The last ";" or line feed in [begin, end), or 0 when there is none.
static u8 input_last_separator_between(const u8 *view, u64 begin, u64 end) {
    for (u64 at = end; at-- > begin;) {
        if (view[at] == ';' || view[at] == '\n') return view[at];
    }
    return 0;
}

u64 input_line_start_from(const u8 *view, u64 size, u64 from, u64 to) {
    return input_line_start_after(view, size, 0, from, to);
}

u64 input_line_start_after(const u8 *view, u64 size, u64 line_start, u64 from, u64 to) {
    if (to > size) to = size;
    if (from == line_start) return from < to ? from : to;
    // Whether the byte looked at lies after a line's ";", known once the first
    // separator is met: a ";" says so by itself; a line feed before any ";"
    // needs the last separator before `from` - 1, or, when there is none after
    // the line start, the line start's own state: a name. Only the first line
    // feed of each call asks, so the bytes that all calls look at before
    // theirs do not overlap, whatever the input.
    enum : u32 { STATE_UNKNOWN, STATE_NAME, STATE_TEMPERATURE };
    u32 state = STATE_UNKNOWN;
    for (u64 at = from - 1; at + 1 < to; at += 1) {
        u8 byte = view[at];
        if (byte == ';') {
            state = STATE_TEMPERATURE;
        } else if (byte == '\n') {
            if (state == STATE_UNKNOWN) {
                state = input_last_separator_between(view, line_start, from - 1) == ';' ? STATE_TEMPERATURE
                                                                                        : STATE_NAME;
            }
            if (state == STATE_TEMPERATURE) return at + 1;
        }
    }
    return to;
}
