// The system's text for the error numbers that the tool can meet (opening,
// creating, writing and mapping files, and memory), in the platform's standard
// wording. Each ends in a line break, as the system's messages do elsewhere; an
// error number not listed has no text.
#include "platform.h"

struct LinuxErrorText {
    u32 code;
    StringSlice text;
};

#define ERROR_TEXT(code, text) {code, {(const u8 *)text "\n", (u32)sizeof(text)}}

static const LinuxErrorText ERROR_TEXTS[] = {
    ERROR_TEXT(1, "Operation not permitted"),
    ERROR_TEXT(2, "No such file or directory"),
    ERROR_TEXT(4, "Interrupted system call"),
    ERROR_TEXT(5, "Input/output error"),
    ERROR_TEXT(6, "No such device or address"),
    ERROR_TEXT(9, "Bad file descriptor"),
    ERROR_TEXT(11, "Resource temporarily unavailable"),
    ERROR_TEXT(12, "Cannot allocate memory"),
    ERROR_TEXT(13, "Permission denied"),
    ERROR_TEXT(14, "Bad address"),
    ERROR_TEXT(16, "Device or resource busy"),
    ERROR_TEXT(17, "File exists"),
    ERROR_TEXT(19, "No such device"),
    ERROR_TEXT(20, "Not a directory"),
    ERROR_TEXT(21, "Is a directory"),
    ERROR_TEXT(22, "Invalid argument"),
    ERROR_TEXT(23, "Too many open files in system"),
    ERROR_TEXT(24, "Too many open files"),
    ERROR_TEXT(26, "Text file busy"),
    ERROR_TEXT(27, "File too large"),
    ERROR_TEXT(28, "No space left on device"),
    ERROR_TEXT(30, "Read-only file system"),
    ERROR_TEXT(32, "Broken pipe"),
    ERROR_TEXT(36, "File name too long"),
    ERROR_TEXT(37, "No locks available"),
    ERROR_TEXT(40, "Too many levels of symbolic links"),
    ERROR_TEXT(75, "Value too large for defined data type"),
    ERROR_TEXT(95, "Operation not supported"),
    ERROR_TEXT(122, "Disk quota exceeded"),
};

StringSlice platform_error_text(u32 code) {
    for (u32 i = 0; i < ARRAY_COUNT(ERROR_TEXTS); i += 1) {
        if (ERROR_TEXTS[i].code == code) return ERROR_TEXTS[i].text;
    }
    return slice_make(0, 0);
}
