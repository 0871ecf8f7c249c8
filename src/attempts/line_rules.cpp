/*
 * Splits a temperature's text into sign, whole part and first decimal and builds a double from
 * them, which the scan kernels' exact path folds into the index.
 */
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

f64 parse_temperature(StringSlice text) {
    TemperatureParts parts = temperature_parts(text);
    if (!parts.has_point) return 0.0;
    f64 value = (f64)parts.integer + (f64)parts.tenths * 0.1;
    // Negating last keeps a zero's sign: "-0.0" gives -0.0, while "-12.3" gives -(12 + 3 * 0.1).
    return parts.negative ? -value : value;
}
