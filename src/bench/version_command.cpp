/*
 * Prints the build's version string on one line and reports success.
 */
#include "version_command.h"

#include "../memory/format.h"
#include "../platform/console.h"
#include "tool_version.h"

u32 run_version(Arena *arena) {
    console_write(format_to_arena(arena, "%s\n", tool_version));
    return 0;
}
