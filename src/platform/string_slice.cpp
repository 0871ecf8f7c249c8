/*
 * Builds, compares and parses slices that borrow their bytes: nothing is copied or freed, so the
 * memory must outlive the slice.
 */
#include "string_slice.h"

StringSlice slice_make(const u8 *bytes, u32 count) {
    StringSlice slice;
    slice.bytes = bytes;
    slice.count = count;
    return slice;
}

StringSlice slice_from_c_string(const char *text) {
    u32 count = 0;
    while (text[count] != 0) count += 1;
    return slice_make((const u8 *)text, count);
}

s32 slices_equal(StringSlice a, StringSlice b) {
    // Equal counts keep the loop inside both ranges.
    if (a.count != b.count) return 0;
    for (u32 i = 0; i < a.count; i += 1) {
        if (a.bytes[i] != b.bytes[i]) return 0;
    }
    return 1;
}

s32 parse_decimal(StringSlice text, u32 *value) {
    *value = 0;
    if (text.count == 0) return 0;
    // Digits gather here, so a bad byte leaves *value at 0: "12x" gives 0, not 12.
    u32 accumulator = 0;
    for (u32 i = 0; i < text.count; i += 1) {
        u8 byte = text.bytes[i];
        if (byte < '0' || byte > '9') return 0;
        // "4294967297" wraps to 1 and still returns 1.
        accumulator = accumulator * 10u + (u32)(byte - '0');
    }
    *value = accumulator;
    return 1;
}
