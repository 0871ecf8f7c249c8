#include "linux_command_line.h"

static bool linux_command_line_escaped(char byte) { return byte == '"' || byte == '\\'; }

// Whether the tokenizer reads the argument, written as it is, as one token
// that ends with it: no separator, and no quoted run left open (a backslash in
// a run takes the byte after it, so one at the very end leaves the run open).
static bool linux_command_line_plain(const char *argument) {
    if (argument[0] == 0) return false;
    bool quoted = false;
    for (const char *byte = argument; *byte; byte += 1) {
        if (*byte == ' ' || *byte == '\t') return false;
        if (!quoted) {
            quoted = *byte == '"';
        } else if (*byte == '"') {
            quoted = false;
        } else if (*byte == '\\') {
            if (byte[1] == 0) return false;
            byte += 1;
        }
    }
    return !quoted;
}

// Writes the argument's text in the line (when line is not null) and returns
// its length.
static u64 linux_command_line_encode(const char *argument, bool name, char *line) {
    u64 length = 0;
    auto put = [&](char byte) {
        if (line) line[length] = byte;
        length += 1;
    };
    if (name) {
        // Inside quotes the tokenizer takes the byte after a backslash as
        // plain, so neither a quote nor a backslash of the name ends it.
        put('"');
        for (const char *byte = argument; *byte; byte += 1) {
            if (linux_command_line_escaped(*byte)) put('\\');
            put(*byte);
        }
        put('"');
        return length;
    }
    if (linux_command_line_plain(argument)) {
        for (const char *byte = argument; *byte; byte += 1) put(*byte);
        return length;
    }
    // Inside the quotes a backslash takes the byte after it along: the
    // doubled backslashes go in pairs, and each `\"` keeps its quote from
    // closing the run, as Windows' rules read them.
    put('"');
    u64 backslashes = 0;
    for (const char *byte = argument;; byte += 1) {
        if (*byte == '\\') {
            backslashes += 1;
            continue;
        }
        bool end = *byte == 0;
        u64 copies = (end || *byte == '"') ? backslashes * 2 : backslashes;
        for (u64 i = 0; i < copies; i += 1) put('\\');
        backslashes = 0;
        if (end) break;
        if (*byte == '"') put('\\');
        put(*byte);
    }
    put('"');
    return length;
}

u64 linux_command_line_size(u32 argument_count, char *const *arguments) {
    u64 size = 1;
    for (u32 i = 0; i < argument_count; i += 1) {
        if (i != 0) size += 1;
        size += linux_command_line_encode(arguments[i], i == 0, 0);
    }
    return size;
}

void linux_command_line_write(u32 argument_count, char *const *arguments, char *line) {
    char *cursor = line;
    for (u32 i = 0; i < argument_count; i += 1) {
        if (i != 0) *cursor++ = ' ';
        cursor += linux_command_line_encode(arguments[i], i == 0, cursor);
    }
    *cursor = 0;
}

u32 linux_command_line_argument_index(u32 argument_count, char *const *arguments, u64 offset, u64 count,
                                      u32 *index) {
    u64 start = 0;
    for (u32 i = 0; i < argument_count; i += 1) {
        if (i != 0) start += 1;
        u64 length = linux_command_line_encode(arguments[i], i == 0, 0);
        if (start == offset && length == count) {
            *index = i;
            return 1;
        }
        start += length;
    }
    return 0;
}
