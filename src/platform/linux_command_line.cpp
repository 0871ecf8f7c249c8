#include "linux_command_line.h"

static bool linux_command_line_escaped(char byte) { return byte == '"' || byte == '\\'; }

static bool linux_command_line_quoted(const char *argument) {
    if (argument[0] == 0) return true;
    for (const char *byte = argument; *byte; byte += 1) {
        if (*byte == ' ' || *byte == '\t') return true;
    }
    return false;
}

u64 linux_command_line_size(u32 argument_count, char *const *arguments) {
    u64 size = 1;
    for (u32 i = 0; i < argument_count; i += 1) {
        // A separator before it and two quotes around it, at most.
        size += 3;
        for (const char *byte = arguments[i]; *byte; byte += 1) {
            size += (i == 0 && linux_command_line_escaped(*byte)) ? 2 : 1;
        }
    }
    return size;
}

void linux_command_line_write(u32 argument_count, char *const *arguments, char *line) {
    char *cursor = line;
    for (u32 i = 0; i < argument_count; i += 1) {
        const char *argument = arguments[i];
        bool name = i == 0;
        bool quote = name || linux_command_line_quoted(argument);
        if (i != 0) *cursor++ = ' ';
        if (quote) *cursor++ = '"';
        for (const char *byte = argument; *byte; byte += 1) {
            // Inside quotes the tokenizer takes the byte after a backslash as
            // plain, so neither a quote nor a backslash of the name ends it.
            if (name && linux_command_line_escaped(*byte)) *cursor++ = '\\';
            *cursor++ = *byte;
        }
        if (quote) *cursor++ = '"';
    }
    *cursor = 0;
}
