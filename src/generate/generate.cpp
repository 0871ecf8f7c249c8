#include "generate.h"

#include "../memory/format.h"
#include "../platform/console.h"

u32 run_generate(Arena *arena) {
    console_write(format_to_arena(arena, "The \"generate\" command is not built yet.\n"));
    return 0x20000003;
}
