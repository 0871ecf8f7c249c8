/*
 * Turns the words after the command word into a filled CommandOptions, or into one usage message
 * and an exit code. command_options_read sets the defaults, takes an option word and its value in
 * pairs, looks the option up in COMMAND_OPTIONS and hands the value to command_options_value,
 * which parses it by kind. An exit code of 0 stands for success, so the first refusal is passed
 * straight up and ends the reading. Checks that need several options at once, such as an export
 * against the input file, wait until the whole command line is read. Messages are formatted in the
 * caller's arena.
 */
#include "command_options.h"

#include "../memory/format.h"
#include "../platform/command_line.h"
#include "../platform/console.h"
#include "../platform/exit_codes.h"
#include "attempt_registry.h"
#include "page_cache.h"

// sizeof counts the literal's closing NUL, so 1 is taken off: "run" has a sizeof of 4 and a count
// of 3. It needs a string literal; for a pointer, sizeof would give the pointer's size.
#define COMMAND_WORD(text) {(const u8 *)(text), (u32)(sizeof(text) - 1)}

// Indexed by Command, so the words have to stay in the order of that enum.
const StringSlice command_words[COMMAND_COUNT] = {
    COMMAND_WORD("generate"),
    COMMAND_WORD("benchmark"),
    COMMAND_WORD("run"),
    COMMAND_WORD("verify"),
    COMMAND_WORD("attempts"),
    COMMAND_WORD("version"),
    COMMAND_WORD("help"),
};

// A kind is the index of its row in COMMAND_OPTIONS and of its entry in given and tokens of
// command_options_read. OPTION_COUNT doubles as "not found" in the search for a name.
enum CommandOptionKind : u32 {
    OPTION_FILE,
    OPTION_ATTEMPTS,
    OPTION_RUNS,
    OPTION_WARMUPS,
    OPTION_ORDER,
    OPTION_EXPORT_JSON,
    OPTION_EXPORT_CSV,
    OPTION_LINES,
    OPTION_STATE,
    OPTION_PAGE_CACHE,
    OPTION_COUNT,
};

// The bit's position is the command's enum value: COMMAND_RUN is 2, so its bit is 4. The masks are
// u32, which leaves room for 32 commands.
#define COMMAND_BIT(command) (1u << (command))

struct CommandOption {
    const char *name;
    const char *value_name;
    u32 commands;  // COMMAND_BIT of each command that takes it
    // What a value has to be, for the messages about a missing or bad one.
    const char *expected;
    // The help text's description; a line feed starts a continuation line.
    const char *help;
};

// Rows stand in the order of CommandOptionKind; a row out of place would have its value parsed as
// another option's. The limits in the texts are written by hand, so a change of
// COMMAND_OPTIONS_RUNS_MAX or COMMAND_OPTIONS_WARMUPS_MAX has to be repeated here.
static const CommandOption COMMAND_OPTIONS[OPTION_COUNT] = {
    {"--file", "PATH",
     COMMAND_BIT(COMMAND_GENERATE) | COMMAND_BIT(COMMAND_BENCHMARK) | COMMAND_BIT(COMMAND_RUN) |
         COMMAND_BIT(COMMAND_VERIFY),
     "the name or path of a file",
     "the file to write or read in place of measurements.txt in the\n"
     "working directory; error messages about it name it"},
    {"--attempts", "LIST", COMMAND_BIT(COMMAND_BENCHMARK),
     "attempt indices separated by commas, each at most once",
     "the attempts to run, in that order, such as 1,2 (default: all)"},
    {"--runs", "N", COMMAND_BIT(COMMAND_BENCHMARK), "a number of runs from 1 to 1000000",
     "measured runs of each attempt, 1 to 1000000 (default: 32)"},
    {"--warmups", "N", COMMAND_BIT(COMMAND_BENCHMARK), "a number of runs from 0 to 1000000",
     "warm-up runs before them, 0 to 1000000 (default: 4)"},
    {"--order", "ORDER", COMMAND_BIT(COMMAND_BENCHMARK), "\"grouped\" or \"interleaved\"",
     "grouped: every run of one attempt before the next (the default);\n"
     "interleaved: run 0 of every attempt, then run 1, and so on\n"
     "(warm-ups likewise, all before the measured runs)"},
    {"--export-json", "PATH", COMMAND_BIT(COMMAND_BENCHMARK), "the name or path of a file",
     "writes every measured run and the statistics as JSON\n"
     "(doc/benchmark-export.md)"},
    {"--export-csv", "PATH", COMMAND_BIT(COMMAND_BENCHMARK), "the name or path of a file",
     "writes the same as one CSV table"},
    {"--lines", "N", COMMAND_BIT(COMMAND_GENERATE), "a number of lines from 0 to 18446744073709551615",
     "the number of lines (default: 1000000000)"},
    {"--state", "S", COMMAND_BIT(COMMAND_GENERATE),
     "a number from 1 to 18446744073709551615, or 0x and at most 16 hexadecimal digits",
     "the generator's first state, decimal or 0x and hexadecimal, for\n"
     "a file that can be made again (default: from the time-stamp counter)"},
    {"--page-cache", "MODE", COMMAND_BIT(COMMAND_BENCHMARK) | COMMAND_BIT(COMMAND_RUN), "as-is, large, small, or cold",
     "how the page cache holds the file as the runs begin: as-is (the\n"
     "default), large (dropped, then read back in large folios), small\n"
     "(dropped, then read back in 4 KiB pages), or cold (dropped before\n"
     "every run); one line on standard error says what resulted"},
};

// A command's word as text for the messages' formats: each word is a string
// literal, so its bytes end with a NUL.
static const char *command_name(u32 command) { return (const char *)command_words[command].bytes; }

// Two dashes alone already count as an option, which then matches no row and is refused; a word
// with a single dash is an ordinary word.
static bool command_options_is_option(StringSlice token) {
    return token.count >= 2 && token.bytes[0] == '-' && token.bytes[1] == '-';
}

// "a", "a" or "b", "a", "b", or "c": the names, each in quotes.
static StringSlice command_options_quoted_list(Arena *arena, const char *const *names, u32 total) {
    // The list grows by formatting the list so far and the next name into a new string. With no
    // names it stays empty, which command_options_read uses to see that a command takes no
    // options.
    StringSlice list = format_to_arena(arena, "");
    for (u32 listed = 0; listed < total; listed += 1) {
        // The joint goes before a name, so the first has none. Two names give "a" or "b"; with
        // three, the second gets a comma and the last a comma and "or".
        const char *joint = listed == 0 ? "" : (listed + 1 == total ? (total == 2 ? " or " : ", or ") : ", ");
        list = format_to_arena(arena, "%.*s%s\"%s\"", (int)list.count, (const char *)list.bytes, joint, names[listed]);
    }
    return list;
}

// The options that the command takes.
static StringSlice command_options_list(Arena *arena, Command command) {
    // Room for the whole table, so a command that took every option would still fit.
    const char *names[OPTION_COUNT];
    u32 total = 0;
    for (u32 kind = 0; kind < OPTION_COUNT; kind += 1) {
        // Shifting the mask right by the command brings its bit to the lowest place. For run this
        // picks --file and --page-cache.
        if ((COMMAND_OPTIONS[kind].commands >> command) & 1) names[total++] = COMMAND_OPTIONS[kind].name;
    }
    return command_options_quoted_list(arena, names, total);
}

StringSlice command_words_list(Arena *arena) {
    const char *names[COMMAND_COUNT];
    for (u32 command = 0; command < COMMAND_COUNT; command += 1) names[command] = command_name(command);
    return command_options_quoted_list(arena, names, COMMAND_COUNT);
}

// Returns the exit code so that a caller can print and give up in one statement. The code has to
// differ from 0, which command_options_read takes for a good value.
static u32 command_options_refuse(StringSlice message) {
    console_write(message);
    return EXIT_INVALID_ARGUMENT;
}

// The message for a value that is missing (token of no bytes) or not what
// `expected` says it has to be.
static u32 command_options_refuse_value_as(Arena *arena, Command command, const CommandOption *option,
                                           StringSlice token, const char *expected) {
    if (token.count == 0) {
        return command_options_refuse(format_to_arena(arena, "Missing value of option \"%s\" for %s - Has to be %s.\n",
                                                      option->name, command_name(command), expected));
    }
    return command_options_refuse(format_to_arena(arena, "Invalid value \"%.*s\" of option \"%s\" for %s - Has to be %s.\n",
                                                  (int)token.count, (const char *)token.bytes, option->name,
                                                  command_name(command), expected));
}

// For values that the table's own text describes well enough; the zero state and the clashing
// exports call command_options_refuse_value_as with a narrower text.
static u32 command_options_refuse_value(Arena *arena, Command command, const CommandOption *option,
                                        StringSlice token) {
    return command_options_refuse_value_as(arena, command, option, token, option->expected);
}

// Decimal digits only, or with hexadecimal also 0x and hexadecimal digits; no
// sign, no spaces, nothing that does not fit 64 bits.
static bool command_options_number(StringSlice text, bool hexadecimal, u64 *value) {
    u32 start = 0;
    u64 base = 10;
    // "0x" with nothing after it is not longer than 2, so it stays decimal and fails at the x.
    if (hexadecimal && text.count > 2 && text.bytes[0] == '0' && (text.bytes[1] == 'x' || text.bytes[1] == 'X')) {
        start = 2;
        base = 16;
    }
    // Refuses an empty text, such as the item between two commas of an attempt list.
    if (text.count <= start) return false;
    // Gathered in a local, so that a text that fails halfway leaves *value as it was.
    u64 number = 0;
    for (u32 i = start; i < text.count; i += 1) {
        u8 byte = text.bytes[i];
        u64 digit;
        if (byte >= '0' && byte <= '9') {
            digit = (u64)(byte - '0');
        } else if (base == 16 && byte >= 'a' && byte <= 'f') {
            digit = (u64)(byte - 'a' + 10);
        } else if (base == 16 && byte >= 'A' && byte <= 'F') {
            digit = (u64)(byte - 'A' + 10);
        } else {
            return false;
        }
        // Asks before multiplying whether number * base + digit still fits, as the u64 would wrap
        // silently. At number 1844674407370955161 in base 10, a digit of 5 passes, since (max - 5)
        // / 10 is that same number and the result is 18446744073709551615; a digit of 6 makes the
        // quotient one less and is refused.
        if (number > (~(u64)0 - digit) / base) return false;
        number = number * base + digit;
    }
    *value = number;
    return true;
}

// The attempt list: indices, each a decimal number of 32 bits, separated by
// single commas. Its syntax is checked first, then the range as run checks
// an index, then that no index comes twice. 0, or the exit code.
static u32 command_options_attempts(Arena *arena, Command command, const CommandOption *option, StringSlice token,
                                    StringSlice text, BenchmarkRequest *request) {
    // One place more than the registry's capacity: a list that fills it still goes through the
    // range check, and a longer one is refused before it could write past the end.
    u64 indices[ATTEMPT_REGISTRY_CAPACITY + 1];
    u32 count = 0;
    u32 start = 0;
    // Runs one step past the text, so that its end closes the last index as a comma would: "1,2"
    // is cut at i = 1 and at i = 3. An empty text, or a comma at either end, gives an empty item
    // and is refused.
    for (u32 i = 0; i <= text.count; i += 1) {
        if (i < text.count && text.bytes[i] != ',') continue;
        u64 index;
        // index has a value only when the number was read, so the comparison has to come second.
        // The bound of 32 bits keeps the later cast to u32 from changing the index.
        if (!command_options_number(slice_make(text.bytes + start, i - start), false, &index) || index > 0xFFFFFFFFull) {
            return command_options_refuse_value(arena, command, option, token);
        }
        // More than the registry holds cannot all be different ones.
        if (count == ATTEMPT_REGISTRY_CAPACITY + 1) return command_options_refuse_value(arena, command, option, token);
        indices[count++] = index;
        start = i + 1;
    }
    // The whole list is checked for range before any repeat is looked for, so a list with both
    // faults gets this message and its own exit code.
    for (u32 i = 0; i < count; i += 1) {
        if (indices[i] >= attempt_registry_size) {
            console_write(format_to_arena(arena, "Invalid Attempt index %lu - Valid attempts are from 0 to %lu\n",
                                          (unsigned long)indices[i], (unsigned long)(attempt_registry_size - 1)));
            return EXIT_INVALID_ATTEMPT_INDEX;
        }
    }
    // As long as the registry's size stays within its capacity, a list of
    // ATTEMPT_REGISTRY_CAPACITY + 1 indices in range must hold a repeat. The loop then returns
    // before it writes attempts[ATTEMPT_REGISTRY_CAPACITY]. For "1,2,1" it stops at i = 2, with
    // the first two already stored.
    for (u32 i = 0; i < count; i += 1) {
        for (u32 j = 0; j < i; j += 1) {
            if (indices[j] == indices[i]) return command_options_refuse_value(arena, command, option, token);
        }
        request->attempts[i] = (u32)indices[i];
    }
    // Set once the whole list has passed. It is at least 1 here, since an empty text was refused
    // above.
    request->attempt_count = count;
    return 0;
}

// An export must not be the benchmark's input, which its replacement would
// destroy, nor the other export: each is compared by the file it stands for
// (platform_files_same), before anything is opened for writing. 0, or the
// exit code.
static u32 command_options_exports(Arena *arena, const CommandOptions *options, const StringSlice *tokens) {
    const BenchmarkRequest *request = &options->benchmark;
    const FileName exports[] = {request->export_json, request->export_csv};
    // In step with exports: the same index gives an export's option and the token to quote in the
    // message.
    const CommandOptionKind kinds[] = {OPTION_EXPORT_JSON, OPTION_EXPORT_CSV};
    for (u32 i = 0; i < ARRAY_COUNT(exports); i += 1) {
        // A null path stands for an export that was not asked for.
        if (!exports[i].path) continue;
        const CommandOption *option = &COMMAND_OPTIONS[kinds[i]];
        // The input is the file from --file or, without that option, the default one, so an export
        // onto the default file is refused too.
        if (platform_files_same(exports[i].path, options->file.path)) {
            return command_options_refuse_value_as(arena, COMMAND_BENCHMARK, option, tokens[kinds[i]],
                                                   "a file other than the input file");
        }
    }
    // The CSV option is the one named as wrong, whichever of the two came first on the command
    // line.
    if (exports[0].path && exports[1].path && platform_files_same(exports[1].path, exports[0].path)) {
        return command_options_refuse_value_as(arena, COMMAND_BENCHMARK, &COMMAND_OPTIONS[OPTION_EXPORT_CSV],
                                               tokens[OPTION_EXPORT_CSV], "a file other than the JSON export");
    }
    return 0;
}

// The value of one option, read into the options. 0, or the exit code.
static u32 command_options_value(Arena *arena, Command command, CommandOptionKind kind, StringSlice token,
                                 CommandOptions *options) {
    const CommandOption *option = &COMMAND_OPTIONS[kind];
    // The value as the system handed it over, quotes that only group it gone.
    u8 *buffer = (u8 *)arena_push(arena, (u64)token.count + 1);
    // Parsing works on text, while the messages quote token, the value as it came in.
    StringSlice text = command_line_argument(token, buffer);
    u64 number = 0;
    switch (kind) {
        case OPTION_FILE:
        case OPTION_EXPORT_JSON:
        case OPTION_EXPORT_CSV: {
            // command_options_read has turned an empty token away, but the text can still be empty
            // once the quotes are gone.
            if (text.count == 0) return command_options_refuse_value(arena, command, option, token);
            // Keeps the pointer without copying the bytes, so they have to stay in place for as
            // long as the options are used. The path goes on without its count, as a C string.
            FileName file = {(const char *)text.bytes, 1};
            if (kind == OPTION_FILE) options->file = file;
            if (kind == OPTION_EXPORT_JSON) options->benchmark.export_json = file;
            if (kind == OPTION_EXPORT_CSV) options->benchmark.export_csv = file;
            return 0;
        }
        case OPTION_ATTEMPTS:
            return command_options_attempts(arena, command, option, token, text, &options->benchmark);
        case OPTION_RUNS:
            // The bounds are checked on the 64-bit number, before the cast to u32 could cut a
            // large one down into the range.
            if (!command_options_number(text, false, &number) || number < 1 || number > COMMAND_OPTIONS_RUNS_MAX) {
                return command_options_refuse_value(arena, command, option, token);
            }
            options->benchmark.measured_runs = (u32)number;
            return 0;
        case OPTION_WARMUPS:
            // No lower bound, as 0 warm-up runs are allowed.
            if (!command_options_number(text, false, &number) || number > COMMAND_OPTIONS_WARMUPS_MAX) {
                return command_options_refuse_value(arena, command, option, token);
            }
            options->benchmark.warmup_runs = (u32)number;
            return 0;
        case OPTION_ORDER:
            // The position of the matching word is the order itself, so benchmark_order_names has
            // to follow the order of BenchmarkOrder.
            for (u32 order = 0; order < BENCHMARK_ORDER_COUNT; order += 1) {
                if (slices_equal(text, slice_from_c_string(benchmark_order_names[order]))) {
                    options->benchmark.order = (BenchmarkOrder)order;
                    return 0;
                }
            }
            return command_options_refuse_value(arena, command, option, token);
        case OPTION_LINES:
            // Any number that fits 64 bits is taken, 0 included.
            if (!command_options_number(text, false, &number)) {
                return command_options_refuse_value(arena, command, option, token);
            }
            options->generate.line_count = number;
            return 0;
        case OPTION_STATE:
            if (!command_options_number(text, true, &number)) {
                return command_options_refuse_value(arena, command, option, token);
            }
            // xorshift64 maps 0 to 0: a file of the table's first station at
            // its mean, line after line.
            if (number == 0) {
                return command_options_refuse_value_as(
                    arena, command, option, token,
                    "other than 0, the one state that the generator never leaves (every line would be \"Abha;13.0\")");
            }
            options->generate.state = number;
            options->generate.state_given = 1;
            return 0;
        case OPTION_PAGE_CACHE: {
            // The position of the matching word becomes the mode. Reaching PAGE_CACHE_MODE_COUNT
            // means that no word matched; the loop tests for it first, so it does not read past
            // the array.
            u32 mode = 0;
            while (mode < PAGE_CACHE_MODE_COUNT && !slices_equal(text, page_cache_mode_words[mode])) mode += 1;
            if (mode == PAGE_CACHE_MODE_COUNT) return command_options_refuse_value(arena, command, option, token);
            // Comes after the search, so that an unknown word gets the table's text and a known
            // mode that this system cannot set gets its own reason.
            if (!page_cache_mode_available((PageCacheMode)mode)) {
                return command_options_refuse(format_to_arena(
                    arena,
                    "Invalid value \"%.*s\" of option \"%s\" for %s - Has to be as-is on this system, which has no "
                    "call that drops a file's pages from its cache.\n",
                    (int)token.count, (const char *)token.bytes, option->name, command_name(command)));
            }
            // Both places are filled whichever command is being read, which spares a look at the
            // command here.
            options->benchmark.page_cache = (PageCacheMode)mode;
            options->page_cache = (PageCacheMode)mode;
            return 0;
        }
        // Not reached, as command_options_read refuses a name that is not in the table; listed so
        // that the switch names every kind.
        case OPTION_COUNT:
            break;
    }
    return 0;
}

// Fills in every default first, so an option that is not given needs no handling later. It stops
// at the first refusal, which leaves the options partly filled: they are for use only after a
// return of 0.
u32 command_options_read(Arena *arena, Command command, CommandOptions *options) {
    options->attempt_index = 0;
    options->file = measurements_file;
    options->benchmark = benchmark_request_default();
    options->generate = generate_request_default();
    options->page_cache = PAGE_CACHE_AS_IS;
    bool index_read = false;
    bool given[OPTION_COUNT] = {};
    // The values as they came in, kept because the check of the exports runs after the loop and
    // still has to quote them.
    StringSlice tokens[OPTION_COUNT] = {};
    // An empty token marks the end of the command line. A round takes one word here and, for an
    // option, a second one below as its value.
    for (StringSlice token = next_argument(); token.count != 0; token = next_argument()) {
        if (!command_options_is_option(token)) {
            // No index, or one that is not a number, selects attempt 0.
            if (command == COMMAND_RUN && !index_read) parse_decimal(token, &options->attempt_index);
            // Set even when the word was not a number, so in "run x 3" the 3 is not taken as the
            // index.
            index_read = true;
            continue;
        }
        u32 kind = 0;
        while (kind < OPTION_COUNT && !slices_equal(token, slice_from_c_string(COMMAND_OPTIONS[kind].name))) {
            kind += 1;
        }
        // The test for OPTION_COUNT has to come first, since the table has no such row. An option
        // that belongs to another command, such as --lines after benchmark, is refused in the same
        // way as an unknown one.
        if (kind == OPTION_COUNT || !((COMMAND_OPTIONS[kind].commands >> command) & 1)) {
            StringSlice list = command_options_list(arena, command);
            // No row has the bit of attempts, for example, so its list is empty and the message
            // cannot name an alternative.
            if (list.count == 0) {
                return command_options_refuse(format_to_arena(arena, "Invalid option \"%.*s\" for %s - It takes no options.\n",
                                                              (int)token.count, (const char *)token.bytes,
                                                              command_name(command)));
            }
            return command_options_refuse(format_to_arena(arena, "Invalid option \"%.*s\" for %s - Has to be %.*s.\n",
                                                          (int)token.count, (const char *)token.bytes,
                                                          command_name(command), (int)list.count,
                                                          (const char *)list.bytes));
        }
        const CommandOption *option = &COMMAND_OPTIONS[kind];
        if (given[kind]) {
            return command_options_refuse(format_to_arena(arena, "Repeated option \"%s\" for %s - Has to be given once.\n",
                                                          option->name, command_name(command)));
        }
        given[kind] = true;
        // A value never starts with "--": an option right after another is
        // not taken for its value (a file of such a name is ./--name).
        StringSlice value = next_argument();
        if (value.count == 0 || command_options_is_option(value)) {
            // Passes an empty slice even when a word was there, which selects the message for a
            // missing value: "--runs --order grouped" reports that --runs has none.
            return command_options_refuse_value(arena, command, option, slice_make(0, 0));
        }
        u32 refusal = command_options_value(arena, command, (CommandOptionKind)kind, value, options);
        if (refusal != 0) return refusal;
        tokens[kind] = value;
    }
    // Copied after the loop, because --file may come after the other options or not at all.
    options->benchmark.file = options->file;
    options->generate.file = options->file;
    // Waits for the end of the loop for the same reason: "--export-json a --file a" shows its
    // clash only once both are read. The table gives the export options to benchmark alone, so the
    // other commands have nothing to check.
    if (command == COMMAND_BENCHMARK) return command_options_exports(arena, options, tokens);
    return 0;
}

void command_options_help_write(Arena *arena) {
    console_write(SLICE_LITERAL("Options, after the command word, in any order:\n"));
    for (u32 kind = 0; kind < OPTION_COUNT; kind += 1) {
        const CommandOption *option = &COMMAND_OPTIONS[kind];
        // The strings of one option are released before the next, so the arena does not grow with
        // the table. They have to be written out before the scratch ends.
        ArenaScratch scratch = arena_scratch_begin(arena);
        StringSlice commands = format_to_arena(arena, "");
        for (u32 command = 0; command < COMMAND_COUNT; command += 1) {
            if (!((option->commands >> command) & 1)) continue;
            commands = format_to_arena(arena, "%.*s%s%s", (int)commands.count, (const char *)commands.bytes,
                                       commands.count ? ", " : "", command_name(command));
        }
        StringSlice head = format_to_arena(arena, "%s %s", option->name, option->value_name);
        // Pads the name and value word to 19 characters so that the commands line up. The longest,
        // "--export-json PATH", has 18; a longer one would not be cut, but would push its commands
        // to the right.
        console_write(format_to_arena(arena, "  %-19.*s %.*s:\n", (int)head.count, (const char *)head.bytes,
                                      (int)commands.count, (const char *)commands.bytes));
        // Each line of the description under it, indented.
        const char *line = option->help;
        while (*line) {
            u32 length = 0;
            while (line[length] != 0 && line[length] != '\n') length += 1;
            console_write(format_to_arena(arena, "      %.*s\n", (int)length, line));
            line += length;
            // Steps over a line feed but not over the closing NUL, at which the outer loop has to
            // stop.
            if (*line == '\n') line += 1;
        }
        arena_scratch_end(scratch);
    }
}
