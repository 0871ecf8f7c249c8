// The words after the command word: options in the long form `--name VALUE`,
// in any order, and for run the attempt index. One table lists every option
// with the commands that take it; the parser, its usage errors and the help
// text all come from it.
#pragma once

#include "../generate/generate.h"
#include "../memory/arena.h"
#include "benchmark_command.h"

// The commands by their words, in the order the words are matched and listed
// in the usage messages. help and version take no options and ignore the
// words after them.
enum Command : u32 {
    COMMAND_GENERATE,
    COMMAND_BENCHMARK,
    COMMAND_RUN,
    COMMAND_VERIFY,
    COMMAND_ATTEMPTS,
    COMMAND_VERSION,
    COMMAND_HELP,
    COMMAND_COUNT,
};

extern const StringSlice command_words[COMMAND_COUNT];

// Every command word, quoted, for the usage messages: "generate",
// "benchmark", ..., or "help".
StringSlice command_words_list(Arena *arena);

// Upper bounds of the counts of runs, so that a benchmark's timings and its
// export always fit in memory.
enum : u32 {
    COMMAND_OPTIONS_RUNS_MAX = 1000000,
    COMMAND_OPTIONS_WARMUPS_MAX = 1000000,
};

struct CommandOptions {
    // run: the first word that is not an option, read as before (a word that is
    // not a decimal number selects 0, and so does no word); later words are
    // ignored, as words are by the other commands.
    u32 attempt_index;
    // What each command is asked for: the defaults where no option says
    // otherwise, the file given by --file in each.
    FileName file;
    BenchmarkRequest benchmark;
    PageCacheMode page_cache;  // run's; the benchmark's is in its request
    GenerateRequest generate;
};

// Reads the rest of the command line for the command. 0 when every option is
// known to the command and has a good value; otherwise the exit code of the
// usage error, after its one line on standard output: EXIT_INVALID_ARGUMENT,
// or EXIT_INVALID_ATTEMPT_INDEX for an index past the registry in --attempts,
// with run's own message. A benchmark's export that is its input file or the
// other export is a usage error too, found before any file is opened.
u32 command_options_read(Arena *arena, Command command, CommandOptions *options);

// The options' part of the help text, from the table.
void command_options_help_write(Arena *arena);
