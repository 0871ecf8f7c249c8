// The tokenizer over the raw command line. Tokens keep every byte they span,
// quotes and backslashes included; nothing is copied or unescaped.
#pragma once

#include "string_slice.h"

struct CommandLine {
    const u8 *text;  // null until the first next_argument
    u32 length;      // bytes before the NUL, measured once
    u32 cursor;      // only moves forward
};

extern CommandLine command_line;

// The next token, or the empty slice (null pointer, count 0) once the line is used up.
StringSlice next_argument();
