// printf-style text made in the arena. The text is followed by a NUL that the
// slice's count leaves out.
#pragma once

#include "../platform/string_slice.h"
#include "arena.h"

StringSlice format_to_arena(Arena *arena, const char *format, ...);
