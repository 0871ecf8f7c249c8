/*
 * Sends console text to a file in the capture's own folder by swapping the global console_output,
 * and puts the saved handle back in finish(), so nested captures must end in reverse order.
 */
#include "console_capture.h"

#include <gtest/gtest.h>

#include "platform/console.h"

ConsoleCapture::ConsoleCapture() {
    PlatformHandle file = platform_file_create(folder.file("console.txt").c_str());
    if (file == PLATFORM_INVALID_HANDLE) {
        ADD_FAILURE() << "cannot capture the console in " << folder.path;
        return;
    }
    saved = console_output;
    console_output = file;
    capturing = true;
}

ConsoleCapture::~ConsoleCapture() { finish(); }

std::string ConsoleCapture::finish() {
    if (capturing) {
        // Closed first: Windows lets nobody else read the file while it is open.
        platform_file_close(console_output);
        console_output = saved;
        // Cleared so that the destructor's call after an explicit finish() only reads the file
        // again and does not close a handle twice.
        capturing = false;
    }
    return folder.read("console.txt");
}

std::string console_capture_command(u32 (*command)(Arena *arena), u32 *exit_code) {
    Arena *arena = arena_create(1 << 20, 8192, 32);
    ConsoleCapture console;
    *exit_code = command(arena);
    std::string text = console.finish();
    platform_memory_release(arena, arena->reserved);
    return text;
}
