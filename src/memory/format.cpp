#include "format.h"

#include <stdarg.h>
#include <stb/stb_sprintf.h>

StringSlice format_to_arena(Arena *arena, const char *format, ...) {
    va_list arguments;
    va_list copy;
    va_start(arguments, format);
    // The measuring pass walks the list once; the writing pass needs it again
    // from the start.
    va_copy(copy, arguments);
    int length = stbsp_vsnprintf(0, 0, format, arguments);
    va_end(arguments);
    char *text = (char *)arena_push(arena, (u64)length + 1);
    stbsp_vsnprintf(text, length + 1, format, copy);
    va_end(copy);
    return slice_make((const u8 *)text, (u32)length);
}
