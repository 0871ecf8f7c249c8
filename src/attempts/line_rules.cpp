#include "line_rules.h"

f64 parse_temperature(StringSlice text) {
    u32 index = 0;
    bool negative = false;
    if (text.count != 0 && text.bytes[0] == '-') {
        negative = true;
        index = 1;
    }
    u32 integer = 0;
    for (; index < text.count; index += 1) {
        u8 byte = text.bytes[index];
        if (byte >= '0' && byte <= '9') {
            integer = integer * 10 + (u32)(byte - '0');
        } else if (byte == '.') {
            u8 tenths = (u8)(text.bytes[index + 1] - '0');
            f64 value = (f64)integer + (f64)tenths * 0.1;
            return negative ? -value : value;
        }
    }
    return 0.0;
}
