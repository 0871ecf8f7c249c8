// The process entry point: services come up in a fixed order, the command word
// picks the command, and its result is the exit code.
#include "../bench/benchmark_command.h"
#include "../bench/help_command.h"
#include "../bench/run_command.h"
#include "../bench/verify_command.h"
#include "../generate/generate.h"
#include "../generate/generator.h"
#include "../memory/format.h"
#include "command_line.h"
#include "console.h"
#include "exit_codes.h"

enum : u64 {
    PROCESS_ARENA_RESERVE = 0x800000000ull,
    PROCESS_ARENA_COMMIT = 8192,
    PROCESS_ARENA_ALIGNMENT = 32,
};

static u32 program_dispatch(Arena *arena) {
    next_argument();  // the program's own name
    StringSlice command = next_argument();
    if (command.count == 0) {
        console_write(format_to_arena(arena, "Missing argument - Has to be \"generate\", \"benchmark\", or \"run\".\n"));
        return EXIT_MISSING_ARGUMENT;
    }
    if (slices_equal(command, SLICE_LITERAL("generate"))) return run_generate(arena);
    if (slices_equal(command, SLICE_LITERAL("benchmark"))) return run_benchmark(arena);
    if (slices_equal(command, SLICE_LITERAL("run"))) {
        u32 attempt_index;
        // No index, or one that is not a number, selects attempt 0.
        parse_decimal(next_argument(), &attempt_index);
        return run_attempt(arena, attempt_index);
    }
    if (slices_equal(command, SLICE_LITERAL("verify"))) return run_verify(arena);
    if (slices_equal(command, SLICE_LITERAL("help")) || slices_equal(command, SLICE_LITERAL("-h")) ||
        slices_equal(command, SLICE_LITERAL("--help"))) {
        return run_help(arena);
    }
    console_write(format_to_arena(arena,
                                  "Invalid argument \"%.*s\" - Has to be \"generate\", \"benchmark\", or \"run\".\n",
                                  (int)command.count, (const char *)command.bytes));
    return EXIT_INVALID_ARGUMENT;
}

extern "C" [[noreturn]] void program_entry() {
    console_init();
    seed_generator();
    Arena *arena = arena_create(PROCESS_ARENA_RESERVE, PROCESS_ARENA_COMMIT, PROCESS_ARENA_ALIGNMENT);
    platform_exit(program_dispatch(arena));
}
