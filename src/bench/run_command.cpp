#include "run_command.h"

#include "../memory/format.h"
#include "../platform/console.h"

u32 run_attempt(Arena *arena, u32 attempt_index) {
    (void)attempt_index;
    console_write(format_to_arena(arena, "The \"run\" command is not built yet.\n"));
    return 0x20000003;
}
