// The process entry point: services come up in a fixed order, the command word
// picks the command, the words after it are its options, and its result is
// the exit code.
#include "../bench/attempts_command.h"
#include "../bench/benchmark_command.h"
#include "../bench/command_options.h"
#include "../bench/help_command.h"
#include "../bench/run_command.h"
#include "../bench/verify_command.h"
#include "../bench/version_command.h"
#include "../generate/generate.h"
#include "../generate/generator.h"
#include "../memory/format.h"
#include "command_line.h"
#include "console.h"
#include "exit_codes.h"

// The reservation is 32 GiB of address space, of which 8192 bytes are committed at the start;
// arena_push commits more as the position passes them. With an alignment of 32 the first push
// starts at byte 96, the first multiple after the 72-byte header.
enum : u64 {
    PROCESS_ARENA_RESERVE = 0x800000000ull,
    PROCESS_ARENA_COMMIT = 8192,
    PROCESS_ARENA_ALIGNMENT = 32,
};

// Other words for a command, as other tools spell the same request.
struct CommandAlias {
    const char *word;
    Command command;
};

static const CommandAlias COMMAND_ALIASES[] = {
    {"-h", COMMAND_HELP},
    {"--help", COMMAND_HELP},
    {"--version", COMMAND_VERSION},
};

static u32 program_run_command(Arena *arena, Command command) {
    // These two look at nothing after their word.
    if (command == COMMAND_HELP) return run_help(arena);
    if (command == COMMAND_VERSION) return run_version(arena);
    CommandOptions options;
    // A nonzero result is already the exit code, and the command does not run.
    u32 refusal = command_options_read(arena, command, &options);
    if (refusal != 0) return refusal;
    switch (command) {
        case COMMAND_GENERATE: return run_generate(arena, &options.generate);
        case COMMAND_BENCHMARK: return run_benchmark(arena, &options.benchmark);
        case COMMAND_RUN: return run_attempt(arena, options.attempt_index, options.file, options.page_cache);
        case COMMAND_VERIFY: return run_verify(arena, options.file);
        case COMMAND_ATTEMPTS: return run_attempts_list(arena);
        // Help and version have returned above, and COMMAND_COUNT is only the bound of the word
        // loop.
        case COMMAND_VERSION:
        case COMMAND_HELP:
        case COMMAND_COUNT: break;
    }
    return EXIT_INVALID_ARGUMENT;
}

static u32 program_dispatch(Arena *arena) {
    // The tokenizer only moves forward, so this token has to be taken before the command word can
    // be read.
    next_argument();  // the program's own name
    StringSlice command = next_argument();
    // Tokens keep their quotes, so an argument of two quotes has a count of 2 and is refused below
    // as invalid, not here as missing.
    if (command.count == 0) {
        StringSlice words = command_words_list(arena);
        console_write(format_to_arena(arena, "Missing argument - Has to be %.*s.\n", (int)words.count,
                                      (const char *)words.bytes));
        return EXIT_MISSING_ARGUMENT;
    }
    // The index is cast to Command, so command_words must stay in the order of the enum's values.
    for (u32 word = 0; word < COMMAND_COUNT; word += 1) {
        if (slices_equal(command, command_words[word])) return program_run_command(arena, (Command)word);
    }
    for (const CommandAlias &alias : COMMAND_ALIASES) {
        if (slices_equal(command, slice_from_c_string(alias.word))) return program_run_command(arena, alias.command);
    }
    StringSlice words = command_words_list(arena);
    console_write(format_to_arena(arena, "Invalid argument \"%.*s\" - Has to be %.*s.\n", (int)command.count,
                                  (const char *)command.bytes, (int)words.count, (const char *)words.bytes));
    return EXIT_INVALID_ARGUMENT;
}

// The console comes up before the arena because a failed reservation reports through
// console_error. The dispatch result goes straight to platform_exit, since this function has no
// caller to return to.
extern "C" [[noreturn]] void program_entry() {
    console_init();
    seed_generator();
    Arena *arena = arena_create(PROCESS_ARENA_RESERVE, PROCESS_ARENA_COMMIT, PROCESS_ARENA_ALIGNMENT);
    platform_exit(program_dispatch(arena));
}
