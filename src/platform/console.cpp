/*
 * Sends text to the process's standard streams and turns a failed system call into a message on
 * standard error and an exit with that call's error code. console_init has to run first, because
 * the writers and the fatal path use the handles it fills in. The fatal functions end up in
 * fatal_file_error, which does not return, so their callers need no path for going on after a
 * failure.
 */
#include "console.h"

#include <stb/stb_sprintf.h>

#include "exit_codes.h"
#include "processor.h"

PlatformHandle console_input;
PlatformHandle console_output;
PlatformHandle console_error;
char fatal_message_buffer[1024];

static PlatformHandle console_required_handle(StandardStream stream) {
    PlatformHandle handle = platform_standard_handle(stream);
    // There is nowhere to write a message about a missing standard stream.
    if (handle == PLATFORM_INVALID_HANDLE) platform_exit(EXIT_CONSOLE_SETUP_FAILED);
    return handle;
}

void console_init() {
    console_input = console_required_handle(STANDARD_INPUT);
    console_output = console_required_handle(STANDARD_OUTPUT);
    console_error = console_required_handle(STANDARD_ERROR);
    // The handles are stored before this step because a failure here already writes its message
    // through console_error.
    if (!platform_console_input_utf8()) fatal_last_error();
    if (!platform_console_output_utf8()) fatal_last_error();
    platform_stop_events_init();
    // Drops whatever error the setup left behind, so that a later platform_last_error does not
    // report it.
    platform_last_error_clear();
}

void console_write(StringSlice text) { platform_console_write(console_output, text.bytes, text.count); }

void console_write_error(StringSlice text) { platform_console_write(console_error, text.bytes, text.count); }

StringSlice system_error_text(u32 code) { return platform_error_text(code); }

FileName fatal_viewed_file;

// Set by the first caller of fatal_error.
static u32 fatal_error_entered;

void fatal_error(u32 code) { fatal_file_error(FileName{0, 0}, code); }

void fatal_file_error(FileName file, u32 code) {
    // Threads that fail at the same time would write into one buffer: only the
    // first formats and writes its message, and the others wait for the exit it
    // makes, which ends them too.
    if (__atomic_exchange_n(&fatal_error_entered, 1, __ATOMIC_ACQ_REL) != 0) {
        for (;;) processor_pause();
    }
    // No arena here: the arena's own failures end up in this function.
    StringSlice text = system_error_text(code);
    int length;
    // fatal_error passes a null path, which leads to the two messages without a file.
    bool named = file.named && file.path;
    if (text.count != 0 && named) {
        length = stbsp_snprintf(fatal_message_buffer, (int)sizeof(fatal_message_buffer),
                                "Program terminated due to a fatal error on \"%s\": %.*s", file.path,
                                (int)text.count, (const char *)text.bytes);
    } else if (text.count != 0) {
        length = stbsp_snprintf(fatal_message_buffer, (int)sizeof(fatal_message_buffer),
                                "Program terminated due to a fatal error: %.*s", (int)text.count,
                                (const char *)text.bytes);
    } else if (named) {
        length = stbsp_snprintf(fatal_message_buffer, (int)sizeof(fatal_message_buffer),
                                "Program terminated due to a fatal error on \"%s\". A detailed error message "
                                "could not be retrieved from the system. The error code is %lu.",
                                file.path, (unsigned long)code);
    } else {
        length = stbsp_snprintf(fatal_message_buffer, (int)sizeof(fatal_message_buffer),
                                "Program terminated due to a fatal error. A detailed error message "
                                "could not be retrieved from the system. The error code is %lu.",
                                (unsigned long)code);
    }
    // The formatter can return the length that the whole text would have had. With a long path
    // that might be 1500, while the buffer holds 1023 bytes and a NUL, so the count is cut to what
    // is really there.
    if (length > (int)sizeof(fatal_message_buffer) - 1) length = (int)sizeof(fatal_message_buffer) - 1;
    if (length < 0) length = 0;
    platform_console_write(console_error, fatal_message_buffer, (u32)length);
    platform_exit(code);
}

void fatal_last_error() { fatal_error(platform_last_error()); }

void fatal_file_last_error(FileName file) { fatal_file_error(file, platform_last_error()); }

// The count is 64-bit but one write takes a 32-bit size, so a piece is at most 1 GiB: 2.5 GiB goes
// out as 1, 1 and 0.5 GiB when each write is complete. After a short write the next piece starts
// at the first byte not yet written.
void fatal_file_write_all(PlatformHandle file, FileName name, const u8 *bytes, u64 count) {
    while (count > 0) {
        u32 piece = count > 0x40000000u ? 0x40000000u : (u32)count;
        u32 written;
        if (!platform_file_write(file, bytes, piece, &written)) fatal_file_last_error(name);
        bytes += written;
        count -= written;
    }
}
