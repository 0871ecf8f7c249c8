/*
 * Prints the usage text as fixed passages around two generated parts: the options, which
 * command_options_help_write takes from its table, and the attempts, taken from the registry. The
 * pieces are written one after another, so the order of the calls is the layout of the text.
 */
#include "help_command.h"

#include "../memory/format.h"
#include "../platform/console.h"
#include "attempt_registry.h"
#include "command_options.h"

u32 run_help(Arena *arena) {
    // Fixed text, unlike the options and attempts below: a new command or a changed number of
    // default runs has to be written in here by hand.
    console_write(SLICE_LITERAL(
        "Usage: stationbench COMMAND\n"
        "\n"
        "  generate    writes measurements.txt: 1,000,000,000 lines of station;temperature\n"
        "  run [N]     runs attempt N (0 when left out) once over measurements.txt and\n"
        "              prints its result line and its reading, output and overall times\n"
        "  benchmark   runs every attempt 4 times to warm up and 32 times measured over\n"
        "              measurements.txt and prints the average and percentiles of the runs\n"
        "  verify      runs every attempt once over measurements.txt and says whether each\n"
        "              prints Attempt 01's result line, or where it first differs; exit\n"
        "              code 0x20000005 when any differs\n"
        "  attempts    lists the attempts, one tab-separated line each, for scripts\n"
        "  version     prints the commit that the tool was built from (also --version)\n"
        "  help        prints this text (also -h and --help)\n"
        "\n"));
    command_options_help_write(arena);
    console_write(SLICE_LITERAL(
        "\n"
        "Attempts:\n"));
    // From the registry itself, so that the list stays whole as attempts are added.
    for (u32 index = 0; index < attempt_registry_size; index += 1) {
        StringSlice label = attempt_registry[index].label;
        // The index shown is the number that run and --attempts take. The label is printed by its
        // count, so it needs no closing NUL.
        console_write(
            format_to_arena(arena, "  %lu  %.*s\n", (unsigned long)index, (int)label.count, (const char *)label.bytes));
    }
    console_write(SLICE_LITERAL(
        "\n"
        "measurements.txt is written and read in the working directory, unless --file\n"
        "names another file.\n"
        "The exit codes are listed in doc/reference.md, under \"Exit codes\".\n"));
    return 0;
}
