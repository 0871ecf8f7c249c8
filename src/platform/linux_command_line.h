// The raw command line that the tokenizer reads, put together from the Linux
// argument vector so that it splits back into the same arguments.
#pragma once

#include "base_types.h"

// Bytes of the line for these arguments, its NUL included.
u64 linux_command_line_size(u32 argument_count, char *const *arguments);

// Writes the line, NUL-terminated, into at least linux_command_line_size bytes.
// The program's name is always quoted, with `"` and `\` escaped by a backslash,
// so that it is one token whatever it holds. Any other argument goes in double
// quotes, unescaped, only when it holds a space or a tab or is empty.
void linux_command_line_write(u32 argument_count, char *const *arguments, char *line);
