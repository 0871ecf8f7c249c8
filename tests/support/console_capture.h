// Console text goes to a file of its own while a capture lives, on either
// system; finish() ends it and gives the text.
#pragma once

#include <string>

#include "memory/arena.h"
#include "platform/platform.h"
#include "temp_folder.h"

struct ConsoleCapture {
    TempFolder folder;
    PlatformHandle saved = PLATFORM_INVALID_HANDLE;
    bool capturing = false;

    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    std::string finish();
};

// What a command that takes only the arena writes to the console, run with an
// arena of its own; its exit code goes to *exit_code.
std::string console_capture_command(u32 (*command)(Arena *arena), u32 *exit_code);
