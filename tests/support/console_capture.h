// Console text goes to a file of its own while a capture lives, on either
// system; finish() ends it and gives the text.
#pragma once

#include <string>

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
