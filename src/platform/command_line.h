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

// The argument that a token stands for, for a value that names a file or a
// number: the system's own copy of it where it keeps one (on Linux, every
// byte of the argument vector's entry), otherwise the token with Windows'
// rules of unquoting applied (command_line_unquote) into the buffer, which
// holds at least the token's count plus one bytes. NUL-terminated either way.
StringSlice command_line_argument(StringSlice token, u8 *buffer);

// Windows' rules, as its programs split their command lines, within one token:
// a double quote opens or closes a quoted run and is dropped; backslashes are
// plain bytes, except before a double quote, where each pair of them gives one
// backslash and one left over makes the quote a plain byte. Writes the bytes
// and a NUL into out (the token's count plus one bytes at most); returns their
// count, without the NUL.
u32 command_line_unquote(StringSlice token, u8 *out);
