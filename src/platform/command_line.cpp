/*
 * Splits the process's command line into tokens on demand and turns a token into the argument it
 * stands for. next_argument fetches and measures the text on its first call, then advances one
 * shared cursor, so the order of calls decides which word a caller gets. Tokens point into that
 * text. command_line_argument prefers the system's own copy and otherwise unquotes into the
 * caller's buffer.
 */
#include "command_line.h"

#include "console.h"
#include "platform.h"

CommandLine command_line;

static bool command_line_is_separator(u8 byte) { return byte == ' ' || byte == '\t'; }

StringSlice next_argument() {
    CommandLine *line = &command_line;
    if (!line->text) {
        line->text = (const u8 *)platform_command_line();
        // Without the line there is no command; that is a failure of the
        // system's memory, not a missing argument.
        if (!line->text) fatal_last_error();
        u32 length = 0;
        while (line->text[length] != 0) length += 1;
        line->length = length;
    }
    StringSlice token = slice_make(0, 0);
    if (line->cursor >= line->length) return token;

    while (line->cursor < line->length && command_line_is_separator(line->text[line->cursor])) {
        line->cursor += 1;
    }
    u32 start = line->cursor;
    while (line->cursor < line->length) {
        u8 byte = line->text[line->cursor];
        if (command_line_is_separator(byte)) break;
        line->cursor += 1;
        // A quote does not end the token: a"b c"d is one token of 7 bytes, quotes included. A run
        // left open takes the rest of the line.
        if (byte != '"') continue;
        // A quoted run: separators belong to the token, and a backslash makes
        // the byte after it plain so that \" does not close the run.
        while (line->cursor < line->length) {
            u8 quoted = line->text[line->cursor];
            line->cursor += 1;
            if (quoted == '"') break;
            if (quoted == '\\' && line->cursor < line->length) line->cursor += 1;
        }
    }
    u32 count = line->cursor - start;
    // A line that ends in separators leaves nothing here, and the empty slice is returned.
    if (count != 0) token = slice_make(line->text + start, count);
    return token;
}

u32 command_line_unquote(StringSlice token, u8 *out) {
    u32 count = 0;
    u32 i = 0;
    while (i < token.count) {
        u8 byte = token.bytes[i];
        if (byte == '"') {
            i += 1;
            continue;
        }
        if (byte != '\\') {
            out[count++] = byte;
            i += 1;
            continue;
        }
        u32 backslashes = 0;
        while (i < token.count && token.bytes[i] == '\\') {
            backslashes += 1;
            i += 1;
        }
        bool before_quote = i < token.count && token.bytes[i] == '"';
        // Three backslashes before a quote give one backslash and a plain quote. Two give one
        // backslash, and the quote stays for the next turn of the outer loop, which drops it.
        u32 kept = before_quote ? backslashes / 2 : backslashes;
        for (u32 k = 0; k < kept; k += 1) out[count++] = '\\';
        if (before_quote && backslashes % 2 == 1) {
            out[count++] = '"';
            i += 1;
        }
    }
    out[count] = 0;
    return count;
}

StringSlice command_line_argument(StringSlice token, u8 *buffer) {
    StringSlice argument;
    if (platform_command_line_argument(token, &argument)) return argument;
    u32 count = command_line_unquote(token, buffer);
    return slice_make(buffer, count);
}
