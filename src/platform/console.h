// Console text on standard output, and the one way out on a system failure.
#pragma once

#include "platform.h"

extern PlatformHandle console_input;
extern PlatformHandle console_output;
extern PlatformHandle console_error;
extern char fatal_message_buffer[1024];

void console_init();
void console_write(StringSlice text);

StringSlice system_error_text(u32 code);
[[noreturn]] void fatal_error(u32 code);
[[noreturn]] void fatal_last_error();
