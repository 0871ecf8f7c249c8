#include "format.h"

#include <stdarg.h>
#include <stb/stb_sprintf.h>

StringSlice format_to_arena_list(Arena *arena, const char *format, va_list arguments) {
    // The measuring pass walks a list once; the writing pass needs it again
    // from the start.
    va_list measuring;
    va_list writing;
    va_copy(measuring, arguments);
    va_copy(writing, arguments);
    int length = stbsp_vsnprintf(0, 0, format, measuring);
    va_end(measuring);
    char *text = arena_push_array(arena, char, (u64)length + 1);
    stbsp_vsnprintf(text, length + 1, format, writing);
    va_end(writing);
    return slice_make((const u8 *)text, (u32)length);
}

StringSlice format_to_arena(Arena *arena, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    StringSlice text = format_to_arena_list(arena, format, arguments);
    va_end(arguments);
    return text;
}
