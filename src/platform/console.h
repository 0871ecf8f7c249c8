// Console text on standard output, and the one way out on a system failure.
#pragma once

#include "platform.h"

extern PlatformHandle console_input;
extern PlatformHandle console_output;
extern PlatformHandle console_error;
extern char fatal_message_buffer[1024];

// The three standard handles, UTF-8 console code pages, and stops from the
// console (Ctrl+C) that end the process as a stop, never as a success.
void console_init();
void console_write(StringSlice text);
// The same on standard error, for warnings that are not the command's output.
void console_write_error(StringSlice text);

StringSlice system_error_text(u32 code);
[[noreturn]] void fatal_error(u32 code);
[[noreturn]] void fatal_last_error();

// A file by the name that the system's calls take, and whether the messages
// about its failures name it: only a name that the user gave, so that those
// about measurements.txt read as they always have.
struct FileName {
    const char *path;  // NUL-terminated
    u32 named;
};

// fatal_error, with the file's path in the message when it is named.
[[noreturn]] void fatal_file_error(FileName file, u32 code);
[[noreturn]] void fatal_file_last_error(FileName file);

// Writes every byte to the open file, going on after short writes; a failed
// write ends the process as fatal_file_last_error does.
void fatal_file_write_all(PlatformHandle file, FileName name, const u8 *bytes, u64 count);

// The file whose view is being read, for the message of a page of it that is
// lost (a shortened file); nothing named while no view is read.
extern FileName fatal_viewed_file;
