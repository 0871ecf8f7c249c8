// The one translation unit that compiles the formatting library, in its default
// configuration.
#define STB_SPRINTF_IMPLEMENTATION
#include <stb/stb_sprintf.h>
