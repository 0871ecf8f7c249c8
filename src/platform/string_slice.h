// Byte ranges that are not NUL-terminated by contract: tokens point into the
// command line, station names into the mapped input file.
#pragma once

#include "base_types.h"

struct StringSlice {
    const u8 *bytes;
    u32 count;
};

// A slice over a string literal, without its terminating NUL.
#define SLICE_LITERAL(text) slice_make((const u8 *)(text), (u32)(sizeof(text) - 1))

StringSlice slice_make(const u8 *bytes, u32 count);

// A slice over a NUL-terminated string, without the NUL.
StringSlice slice_from_c_string(const char *text);

// 1 when both hold the same bytes; empty slices are equal whatever their pointers.
s32 slices_equal(StringSlice a, StringSlice b);

// Unsigned decimal digits only, wrapping modulo 2^32. On failure the value is 0.
s32 parse_decimal(StringSlice text, u32 *value);
