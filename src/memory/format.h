// printf-style text made in the arena. The text is followed by a NUL that the
// slice's count leaves out.
#pragma once

#include "../platform/string_slice.h"
#include "arena.h"

#include <stdarg.h>

StringSlice format_to_arena(Arena *arena, const char *format, ...);

// The same with the arguments in a list, which it leaves unused for the caller
// to end.
StringSlice format_to_arena_list(Arena *arena, const char *format, va_list arguments);
