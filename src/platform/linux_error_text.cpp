// The system's text for the error numbers that the tool can meet (opening,
// creating, writing and mapping files, and memory), in the platform's standard
// wording. Each ends in a line break, as the system's messages do elsewhere; an
// error number not listed has no text.
#include "platform.h"

struct LinuxErrorText {
    u32 code;
    StringSlice text;
};

#define LINUX_ERROR_TEXT(code, text) {code, {(const u8 *)text "\n", (u32)sizeof(text)}}

static const LinuxErrorText LINUX_ERROR_TEXTS[] = {
    LINUX_ERROR_TEXT(1, "Operation not permitted"),
    LINUX_ERROR_TEXT(2, "No such file or directory"),
    LINUX_ERROR_TEXT(4, "Interrupted system call"),
    LINUX_ERROR_TEXT(5, "Input/output error"),
    LINUX_ERROR_TEXT(6, "No such device or address"),
    LINUX_ERROR_TEXT(9, "Bad file descriptor"),
    LINUX_ERROR_TEXT(11, "Resource temporarily unavailable"),
    LINUX_ERROR_TEXT(12, "Cannot allocate memory"),
    LINUX_ERROR_TEXT(13, "Permission denied"),
    LINUX_ERROR_TEXT(14, "Bad address"),
    LINUX_ERROR_TEXT(16, "Device or resource busy"),
    LINUX_ERROR_TEXT(17, "File exists"),
    LINUX_ERROR_TEXT(19, "No such device"),
    LINUX_ERROR_TEXT(20, "Not a directory"),
    LINUX_ERROR_TEXT(21, "Is a directory"),
    LINUX_ERROR_TEXT(22, "Invalid argument"),
    LINUX_ERROR_TEXT(23, "Too many open files in system"),
    LINUX_ERROR_TEXT(24, "Too many open files"),
    LINUX_ERROR_TEXT(26, "Text file busy"),
    LINUX_ERROR_TEXT(27, "File too large"),
    LINUX_ERROR_TEXT(28, "No space left on device"),
    LINUX_ERROR_TEXT(30, "Read-only file system"),
    LINUX_ERROR_TEXT(32, "Broken pipe"),
    LINUX_ERROR_TEXT(36, "File name too long"),
    LINUX_ERROR_TEXT(37, "No locks available"),
    LINUX_ERROR_TEXT(40, "Too many levels of symbolic links"),
    LINUX_ERROR_TEXT(75, "Value too large for defined data type"),
    LINUX_ERROR_TEXT(95, "Operation not supported"),
    LINUX_ERROR_TEXT(122, "Disk quota exceeded"),
};

StringSlice platform_error_text(u32 code) {
    for (u32 i = 0; i < ARRAY_COUNT(LINUX_ERROR_TEXTS); i += 1) {
        if (LINUX_ERROR_TEXTS[i].code == code) return LINUX_ERROR_TEXTS[i].text;
    }
    return slice_make(0, 0);
}
