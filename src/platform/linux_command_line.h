// The raw command line that the tokenizer reads, put together from the Linux
// argument vector so that it splits back into the same arguments.
#pragma once

#include "base_types.h"

// Bytes of the line for these arguments, its NUL included.
u64 linux_command_line_size(u32 argument_count, char *const *arguments);

// Writes the line, NUL-terminated, into at least linux_command_line_size bytes.
// The program's name is always quoted, with `"` and `\` escaped by a backslash,
// so that it is one token whatever it holds. Any other argument is written as
// it is when that makes one token of it: it is not empty, holds no space or
// tab, and every quoted run in it closes. Otherwise it goes in double quotes
// as Windows quotes an argument: a `"` after a backslash and as many more
// backslashes before it as there were, and the backslashes before the closing
// quote doubled, so that Windows' rules of unquoting give it back too.
void linux_command_line_write(u32 argument_count, char *const *arguments, char *line);

// The index of the argument whose text in the line starts at offset and spans
// count bytes; 0 when no argument's does.
u32 linux_command_line_argument_index(u32 argument_count, char *const *arguments, u64 offset, u64 count,
                                      u32 *index);
