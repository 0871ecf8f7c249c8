// The options after the command word, end to end: one table of command lines
// with the output, the error text and the exit code that each must give, for
// every option's main path and its usage errors; files of any name on Linux;
// and the help text's list of options.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "tool_process.h"

// A tick count in the metric form, with the space before the unit letter that
// the benchmark's summary has.
static const std::string TICKS = "[0-9]+(\\.[0-9]{5})? [kMGT]?";

static const std::string TIMINGS =
    "Reading - [0-9]+(\\.[0-9]{5}[kMGT])? ticks - [0-9]+\\.[0-9]{6}s - [0-9]+\\.[0-9]{6}ms\n"
    "Output - [0-9]+(\\.[0-9]{5}[kMGT])? ticks - [0-9]+\\.[0-9]{6}s - [0-9]+\\.[0-9]{6}ms\n"
    "Overall - [0-9]+(\\.[0-9]{5}[kMGT])? ticks - [0-9]+\\.[0-9]{6}s - [0-9]+\\.[0-9]{6}ms\n";

// Text for a regular expression that matches it literally.
static std::string literal(const std::string &text) {
    static const std::regex special("[.^$|()\\[\\]{}*+?\\\\]");
    return std::regex_replace(text, special, "\\$&");
}

static std::string summary(const std::string &label) {
    return literal(label) + " - Average " + TICKS +
           " ticks \\([0-9.]+s - [0-9.]+ms - [0-9.]+us\\)\\(min: " + TICKS + ", 25%: " + TICKS + ", median: " + TICKS +
           ", 75%: " + TICKS + ", 99%: " + TICKS + ", max: " + TICKS + "\\)\n";
}

static std::string warmup_line(const std::string &label, unsigned warmup) {
    return literal(label + " - Warmup #" + std::to_string(warmup) + "\n");
}

static std::string run_line(const std::string &label, unsigned run) {
    return literal(label + " - Benchmark Run #" + std::to_string(run) + "\n");
}

static std::string closing(const std::vector<std::string> &labels) {
    std::string out = "Benchmarks done!\n\n\n";
    for (const std::string &label : labels) out += summary(label);
    return out;
}

// The output of a benchmark of the attempts with these labels, warm-ups and
// runs, in the grouped order: each attempt's runs and summary before the next.
static std::string benchmark_output(const std::vector<std::string> &labels, unsigned warmups, unsigned runs) {
    std::string out;
    for (const std::string &label : labels) {
        for (unsigned i = 0; i < warmups; i += 1) out += warmup_line(label, i);
        for (unsigned i = 0; i < runs; i += 1) out += run_line(label, i);
        out += summary(label);
    }
    return out + closing(labels);
}

// The same in the interleaved order: round by round over the attempts, the
// warm-ups first, and the summaries after the last round.
static std::string interleaved_output(const std::vector<std::string> &labels, unsigned warmups, unsigned runs) {
    std::string out;
    for (unsigned i = 0; i < warmups; i += 1) {
        for (const std::string &label : labels) out += warmup_line(label, i);
    }
    for (unsigned i = 0; i < runs; i += 1) {
        for (const std::string &label : labels) out += run_line(label, i);
    }
    for (const std::string &label : labels) out += summary(label);
    return out + closing(labels);
}

static std::string invalid_option(const std::string &option, const std::string &command, const std::string &valid) {
    return literal("Invalid option \"" + option + "\" for " + command + " - Has to be " + valid + ".\n");
}

static std::string missing_value(const std::string &option, const std::string &command, const std::string &expected) {
    return literal("Missing value of option \"" + option + "\" for " + command + " - Has to be " + expected + ".\n");
}

static std::string invalid_value(const std::string &value, const std::string &option, const std::string &command,
                                 const std::string &expected) {
    return literal("Invalid value \"" + value + "\" of option \"" + option + "\" for " + command + " - Has to be " +
                   expected + ".\n");
}

static std::string fatal_on(const std::string &path, uint32_t code) {
    return "Program terminated due to a fatal error on \"" + path + "\": " + tool_system_error_text(code);
}

static const char FILE_TEXT[] = "the name or path of a file";
static const char RUNS_TEXT[] = "a number of runs from 1 to 1000000";
static const char WARMUPS_TEXT[] = "a number of runs from 0 to 1000000";
static const char ORDER_TEXT[] = "\"grouped\" or \"interleaved\"";
static const char ATTEMPTS_TEXT[] = "attempt indices separated by commas, each at most once";
static const char LINES_TEXT[] = "a number of lines from 0 to 18446744073709551615";
static const char STATE_TEXT[] =
    "a number from 1 to 18446744073709551615, or 0x and at most 16 hexadecimal digits";
static const char STATE_ZERO_TEXT[] =
    "other than 0, the one state that the generator never leaves (every line would be \"Abha;13.0\")";
static const char OTHER_THAN_INPUT[] = "a file other than the input file";
static const char OTHER_THAN_JSON[] = "a file other than the JSON export";
static const char PAGE_CACHE_TEXT[] = "as-is, large, small, or cold";
static const char BENCHMARK_OPTIONS[] =
    "\"--file\", \"--attempts\", \"--runs\", \"--warmups\", \"--order\", \"--export-json\", \"--export-csv\", or "
    "\"--page-cache\"";
static const char RUN_OPTIONS[] = "\"--file\" or \"--page-cache\"";
static const char GENERATE_OPTIONS[] = "\"--file\", \"--lines\", or \"--state\"";

struct OptionCase {
    std::vector<std::string> arguments;
    std::string out;  // a regular expression for the whole standard output
    std::string err;  // the whole standard error
    uint32_t code;
    // A file that the command must leave, and its whole contents.
    std::string made_file = "";
    std::string made_text = "";
};

TEST(Options, CommandLinesAndTheirOutcomes) {
    const std::vector<std::string> &labels = tool_attempt_labels();
    ASSERT_GE(labels.size(), 2u);
    const std::string last = std::to_string(labels.size() - 1);
    const std::string past = std::to_string(labels.size());
    const std::string running = "Running Attempt index ";
    // Windows has its own code for a folder that is not there.
    const uint32_t no_folder = tool_is_windows() ? 3 : 2;
    const std::string no_such = tool_is_windows() ? "nodir\\x.txt" : "nodir/x.txt";
    const std::string partial_refused = tool_is_windows() ? no_such : no_such + ".partial";
    const uint32_t folder_refused = tool_is_windows() ? 5 : 21;
    const std::string verify_agrees = tool_verify_all_agree();
    // Lists longer than the registry could ever hold, of indices that it has.
    auto index_list = [&](unsigned count) {
        std::string list = "0";
        for (unsigned i = 1; i < count; i += 1) list += "," + std::to_string(i % labels.size());
        return list;
    };
    const std::string eighteen = index_list(18), two_hundred = index_list(200);
    std::vector<OptionCase> cases = {
        // run --file: the file and the index in either order, the first word
        // that is no option the index, a file named with a space.
        {{"run", "--file", "other.txt"}, literal(running + "0...\n{b=2.0/2.0/2.0}\n") + TIMINGS, "", 0},
        {{"run", "1", "--file", "other.txt"}, literal(running + "1...\n{b=2.0/2.0/2.0}\n") + TIMINGS, "", 0},
        {{"run", "--file", "other.txt", "1", "2"}, literal(running + "1...\n{b=2.0/2.0/2.0}\n") + TIMINGS, "", 0},
        {{"run", "x", "--file", "with space.txt"}, literal(running + "0...\n{c=3.0/3.0/3.0}\n") + TIMINGS, "", 0},
        {{"run", past, "--file", "other.txt"},
         literal("Invalid Attempt index " + past + " - Valid attempts are from 0 to " + last + "\n"), "", 0x20000004},
        {{"run", "--file", "nope.txt"}, literal(running + "0...\n"), fatal_on("nope.txt", 2), 2},
        {{"run", "--file"}, missing_value("--file", "run", FILE_TEXT), "", 0x20000003},
        {{"run", "--file", "--file", "x"}, missing_value("--file", "run", FILE_TEXT), "", 0x20000003},
        {{"run", "--file", ""}, invalid_value("\"\"", "--file", "run", FILE_TEXT), "", 0x20000003},
        {{"run", "--file", "a", "--file", "b"},
         literal("Repeated option \"--file\" for run - Has to be given once.\n"), "", 0x20000003},
        {{"run", "--runs", "3"}, invalid_option("--runs", "run", RUN_OPTIONS), "", 0x20000003},
        {{"run", "0", "--File", "other.txt"}, invalid_option("--File", "run", RUN_OPTIONS), "", 0x20000003},
        {{"run", "--"}, invalid_option("--", "run", RUN_OPTIONS), "", 0x20000003},

        // benchmark: the attempts in the order given, the runs and warm-ups,
        // the file.
        {{"benchmark", "--attempts", "1", "--runs", "2", "--warmups", "1", "--file", "other.txt"},
         benchmark_output({labels[1]}, 1, 2), "", 0},
        {{"benchmark", "--warmups", "0", "--runs", "1", "--attempts", "1,0"},
         benchmark_output({labels[1], labels[0]}, 0, 1), "", 0},
        {{"benchmark", "--runs", "3", "--warmups", "0", "--attempts", "0", "words", "after"},
         benchmark_output({labels[0]}, 0, 3), "", 0},
        {{"benchmark", "--file", "nope.txt", "--warmups", "0", "--runs", "1"},
         literal(labels[0] + " - Benchmark Run #0\n"), fatal_on("nope.txt", 2), 2},
        // --order: round by round, warm-ups too; grouped is the default's order.
        {{"benchmark", "--attempts", "1,0", "--runs", "2", "--warmups", "2", "--order", "interleaved"},
         interleaved_output({labels[1], labels[0]}, 2, 2), "", 0},
        {{"benchmark", "--order", "interleaved", "--attempts", "0", "--runs", "3", "--warmups", "1"},
         interleaved_output({labels[0]}, 1, 3), "", 0},
        {{"benchmark", "--attempts", "1,0", "--runs", "2", "--warmups", "1", "--order", "grouped"},
         benchmark_output({labels[1], labels[0]}, 1, 2), "", 0},
        {{"benchmark", "--order", "Interleaved"}, invalid_value("Interleaved", "--order", "benchmark", ORDER_TEXT), "",
         0x20000003},
        {{"benchmark", "--order", "interleaved,grouped"},
         invalid_value("interleaved,grouped", "--order", "benchmark", ORDER_TEXT), "", 0x20000003},
        {{"benchmark", "--order", ""}, invalid_value("\"\"", "--order", "benchmark", ORDER_TEXT), "", 0x20000003},
        {{"benchmark", "--order"}, missing_value("--order", "benchmark", ORDER_TEXT), "", 0x20000003},
        {{"benchmark", "--order", "grouped", "--order", "grouped"},
         literal("Repeated option \"--order\" for benchmark - Has to be given once.\n"), "", 0x20000003},
        {{"run", "--order", "grouped"}, invalid_option("--order", "run", RUN_OPTIONS), "", 0x20000003},
        {{"benchmark", "--runs", "0"}, invalid_value("0", "--runs", "benchmark", RUNS_TEXT), "", 0x20000003},
        {{"benchmark", "--runs", "1000001"}, invalid_value("1000001", "--runs", "benchmark", RUNS_TEXT), "", 0x20000003},
        {{"benchmark", "--runs", "-1"}, invalid_value("-1", "--runs", "benchmark", RUNS_TEXT), "", 0x20000003},
        {{"benchmark", "--runs", "3x"}, invalid_value("3x", "--runs", "benchmark", RUNS_TEXT), "", 0x20000003},
        {{"benchmark", "--runs", "0x10"}, invalid_value("0x10", "--runs", "benchmark", RUNS_TEXT), "", 0x20000003},
        {{"benchmark", "--runs", "18446744073709551617"},
         invalid_value("18446744073709551617", "--runs", "benchmark", RUNS_TEXT), "", 0x20000003},
        {{"benchmark", "--runs"}, missing_value("--runs", "benchmark", RUNS_TEXT), "", 0x20000003},
        {{"benchmark", "--runs", "--warmups", "1"}, missing_value("--runs", "benchmark", RUNS_TEXT), "", 0x20000003},
        {{"benchmark", "--warmups", "1000001"},
         invalid_value("1000001", "--warmups", "benchmark", WARMUPS_TEXT), "", 0x20000003},
        {{"benchmark", "--warmups", ""}, invalid_value("\"\"", "--warmups", "benchmark", WARMUPS_TEXT), "", 0x20000003},
        {{"benchmark", "--attempts", "1,1"}, invalid_value("1,1", "--attempts", "benchmark", ATTEMPTS_TEXT), "",
         0x20000003},
        {{"benchmark", "--attempts", "0,"}, invalid_value("0,", "--attempts", "benchmark", ATTEMPTS_TEXT), "",
         0x20000003},
        {{"benchmark", "--attempts", ",0"}, invalid_value(",0", "--attempts", "benchmark", ATTEMPTS_TEXT), "",
         0x20000003},
        {{"benchmark", "--attempts", "0;1"}, invalid_value("0;1", "--attempts", "benchmark", ATTEMPTS_TEXT), "",
         0x20000003},
        {{"benchmark", "--attempts", "4294967296"},
         invalid_value("4294967296", "--attempts", "benchmark", ATTEMPTS_TEXT), "", 0x20000003},
        {{"benchmark", "--attempts", eighteen}, invalid_value(eighteen, "--attempts", "benchmark", ATTEMPTS_TEXT), "",
         0x20000003},
        {{"benchmark", "--attempts", two_hundred},
         invalid_value(two_hundred, "--attempts", "benchmark", ATTEMPTS_TEXT), "", 0x20000003},
        // An index past the registry is refused as run refuses it.
        {{"benchmark", "--attempts", "0," + past},
         literal("Invalid Attempt index " + past + " - Valid attempts are from 0 to " + last + "\n"), "", 0x20000004},
        // --page-cache: as-is changes nothing; a word that is no mode, in
        // any case but the table's, is refused.
        {{"run", "--page-cache", "as-is", "1", "--file", "other.txt"},
         literal(running + "1...\n{b=2.0/2.0/2.0}\n") + TIMINGS, "", 0},
        {{"benchmark", "--attempts", "1", "--runs", "1", "--warmups", "0", "--page-cache", "as-is", "--file",
          "other.txt"},
         benchmark_output({labels[1]}, 0, 1), "", 0},
        {{"run", "--page-cache", "warm"}, invalid_value("warm", "--page-cache", "run", PAGE_CACHE_TEXT), "",
         0x20000003},
        {{"benchmark", "--page-cache", "Cold"}, invalid_value("Cold", "--page-cache", "benchmark", PAGE_CACHE_TEXT),
         "", 0x20000003},
        {{"benchmark", "--page-cache", "as-is,cold"},
         invalid_value("as-is,cold", "--page-cache", "benchmark", PAGE_CACHE_TEXT), "", 0x20000003},
        {{"run", "--page-cache", ""}, invalid_value("\"\"", "--page-cache", "run", PAGE_CACHE_TEXT), "", 0x20000003},
        {{"run", "--page-cache"}, missing_value("--page-cache", "run", PAGE_CACHE_TEXT), "", 0x20000003},
        {{"benchmark", "--page-cache", "as-is", "--page-cache", "cold"},
         literal("Repeated option \"--page-cache\" for benchmark - Has to be given once.\n"), "", 0x20000003},
        {{"verify", "--page-cache", "cold"}, invalid_option("--page-cache", "verify", "\"--file\""), "", 0x20000003},
        {{"generate", "--page-cache", "cold"}, invalid_option("--page-cache", "generate", GENERATE_OPTIONS), "",
         0x20000003},

        {{"benchmark", "--attempts", "1", "--attempts", "1"},
         literal("Repeated option \"--attempts\" for benchmark - Has to be given once.\n"), "", 0x20000003},
        {{"benchmark", "--lines", "5"}, invalid_option("--lines", "benchmark", BENCHMARK_OPTIONS), "", 0x20000003},
        {{"benchmark", "--export-json"}, missing_value("--export-json", "benchmark", FILE_TEXT), "", 0x20000003},
        {{"benchmark", "--export-csv", ""}, invalid_value("\"\"", "--export-csv", "benchmark", FILE_TEXT), "",
         0x20000003},
        // An export that cannot be made is refused before any run: as for
        // generate, Linux refuses the partial file beside it, and Windows
        // the file itself.
        {{"benchmark", "--export-json", no_such}, "", fatal_on(partial_refused, no_folder), no_folder},
        {{"benchmark", "--runs", "1", "--export-csv", no_such}, "", fatal_on(partial_refused, no_folder), no_folder},
        // With an export, the input is looked at first, before any export is
        // made or any run begins.
        {{"benchmark", "--file", "nope.txt", "--export-json", "e.json"}, "", fatal_on("nope.txt", 2), 2},
        // An export that is the input file, or the other export, is refused
        // before any file is opened.
        {{"benchmark", "--export-json", "measurements.txt"},
         invalid_value("measurements.txt", "--export-json", "benchmark", OTHER_THAN_INPUT), "", 0x20000003},
        {{"benchmark", "--file", "other.txt", "--export-csv", "./other.txt"},
         invalid_value("./other.txt", "--export-csv", "benchmark", OTHER_THAN_INPUT), "", 0x20000003, "other.txt",
         "b;2.0\n"},
        {{"benchmark", "--export-json", "e.json", "--export-csv", "./e.json"},
         invalid_value("./e.json", "--export-csv", "benchmark", OTHER_THAN_JSON), "", 0x20000003},

        // verify --file: every attempt over that file.
        {{"verify", "--file", "other.txt"}, literal(verify_agrees), "", 0},
        {{"verify", "--file", "nope.txt"}, "", fatal_on("nope.txt", 2), 2},
        {{"verify", "--runs", "1"}, invalid_option("--runs", "verify", "\"--file\""), "", 0x20000003},
        {{"verify", "--file"}, missing_value("--file", "verify", FILE_TEXT), "", 0x20000003},

        // generate: the lines from a state, into a file of any name; words that
        // are no options ignored as before.
        {{"generate", "--lines", "2", "--state", "1", "--file", "gen.txt"},
         "Written 0 lines of measurements\\.\nWritten 2 lines of measurements in [0-9]+\\.[0-9]{2} seconds\n", "", 0,
         "gen.txt", "Tirana;10.8\nGeorge Town;32.5\n"},
        {{"generate", "--state", "0x1", "--lines", "3", "--file", "hex.txt"},
         "Written 0 lines of measurements\\.\nWritten 3 lines of measurements in [0-9]+\\.[0-9]{2} seconds\n", "", 0,
         "hex.txt", "Tirana;10.8\nGeorge Town;32.5\nAnkara;16.6\n"},
        {{"generate", "1000", "--lines", "1", "--state", "1", "--file", "words.txt"},
         "Written 0 lines of measurements\\.\nWritten 1 lines of measurements in [0-9]+\\.[0-9]{2} seconds\n", "", 0,
         "words.txt", "Tirana;10.8\n"},
        // State 0 stays 0, in any spelling: refused before measurements.txt
        // is touched.
        {{"generate", "--lines", "2", "--state", "0"}, invalid_value("0", "--state", "generate", STATE_ZERO_TEXT), "",
         0x20000003},
        {{"generate", "--state", "000", "--lines", "2"}, invalid_value("000", "--state", "generate", STATE_ZERO_TEXT),
         "", 0x20000003},
        {{"generate", "--state", "0x0000000000000000"},
         invalid_value("0x0000000000000000", "--state", "generate", STATE_ZERO_TEXT), "", 0x20000003},
        {{"generate", "--lines", "0", "--file", "empty.txt"},
         "Written 0 lines of measurements in [0-9]+\\.[0-9]{2} seconds\n", "", 0, "empty.txt", ""},
        {{"generate", "--lines", "x"}, invalid_value("x", "--lines", "generate", LINES_TEXT), "", 0x20000003},
        {{"generate", "--lines", "18446744073709551616"},
         invalid_value("18446744073709551616", "--lines", "generate", LINES_TEXT), "", 0x20000003},
        {{"generate", "--state", "0x"}, invalid_value("0x", "--state", "generate", STATE_TEXT), "", 0x20000003},
        {{"generate", "--state", "0x10000000000000000"},
         invalid_value("0x10000000000000000", "--state", "generate", STATE_TEXT), "", 0x20000003},
        {{"generate", "--state", "-1"}, invalid_value("-1", "--state", "generate", STATE_TEXT), "", 0x20000003},
        {{"generate", "--state"}, missing_value("--state", "generate", STATE_TEXT), "", 0x20000003},
        {{"generate", "--runs", "1"}, invalid_option("--runs", "generate", GENERATE_OPTIONS), "", 0x20000003},
        {{"generate", "--lines", "1", "--lines", "2"},
         literal("Repeated option \"--lines\" for generate - Has to be given once.\n"), "", 0x20000003},
        // Where no folder is, Linux refuses the partial file beside the one
        // asked for, and Windows the file itself, already when it asks
        // whether it may be replaced: the name in the message is the one refused.
        {{"generate", "--lines", "1", "--file", no_such}, "", fatal_on(partial_refused, no_folder), no_folder},
        // A folder in the file's place is refused as the file itself, by the
        // name given, before anything is made.
        {{"generate", "--lines", "1", "--file", "folder.txt"}, "", fatal_on("folder.txt", folder_refused),
         folder_refused},
        {{"benchmark", "--export-csv", "folder.txt"}, "", fatal_on("folder.txt", folder_refused), folder_refused},
    };
    // Windows has no call that drops a file's pages from its cache, which
    // every mode but as-is begins with (on Linux they are page_cache_test's).
    if (tool_is_windows()) {
        for (const char *mode : {"large", "small", "cold"}) {
            for (const char *command : {"run", "benchmark"}) {
                cases.push_back({{command, "--page-cache", mode},
                                 literal(std::string("Invalid value \"") + mode + "\" of option \"--page-cache\" for " +
                                         command +
                                         " - Has to be as-is on this system, which has no call that drops a file's "
                                         "pages from its cache.\n"),
                                 "", 0x20000003});
            }
        }
    }
    TempFolder folder;
    for (const OptionCase &test_case : cases) {
        std::string line;
        for (const std::string &argument : test_case.arguments) line += "[" + argument + "] ";
        SCOPED_TRACE(line);
        folder.write("measurements.txt", "a;1.0\n");
        folder.write("other.txt", "b;2.0\n");
        folder.write("with space.txt", "c;3.0\n");
        std::filesystem::create_directories(folder.file("folder.txt"));
        ToolResult result = tool_run(test_case.arguments, folder.path);
        EXPECT_TRUE(result.exited);
        EXPECT_TRUE(std::regex_match(result.out, std::regex(test_case.out))) << result.out;
        EXPECT_EQ(result.err, test_case.err);
        EXPECT_EQ(result.exit_code, tool_visible_exit_code(test_case.code));
        if (!test_case.made_file.empty()) {
            EXPECT_EQ(folder.read(test_case.made_file), test_case.made_text);
            EXPECT_FALSE(std::filesystem::exists(folder.file(test_case.made_file + ".partial")));
        }
        // A refused command line touches no file, and no benchmark here makes
        // an export.
        if (test_case.code == 0x20000003 || test_case.code == 0x20000004) {
            EXPECT_EQ(folder.read("measurements.txt"), "a;1.0\n");
        }
        EXPECT_FALSE(std::filesystem::exists(folder.file("e.json")));
        for (const auto &entry : std::filesystem::directory_iterator(folder.path)) {
            EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
        }
    }
}

// A file of any name that Linux allows comes to the tool byte for byte, as
// the path of the file read, written and named in a message.
TEST(Options, FileOfAnyName) {
    if (tool_is_windows()) GTEST_SKIP() << "Windows file names hold no quote, and its arguments are one line";
    const char *names[] = {
        "a\"b.txt", "\"quoted\"", "back\\slash", "ends in \\", "\\\"", "tab\there", "two  spaces", "-dash",
        "\xc3\xa9t\xc3\xa9.txt", "semi;colon", "a\"b c\"d", "\"",
    };
    TempFolder folder;
    for (const char *name : names) {
        SCOPED_TRACE(name);
        ToolResult made = tool_run({"generate", "--lines", "2", "--state", "1", "--file", name}, folder.path);
        EXPECT_EQ(made.exit_code, 0u) << made.out << made.err;
        EXPECT_EQ(folder.read(name), "Tirana;10.8\nGeorge Town;32.5\n");
        ToolResult read = tool_run({"run", "--file", name}, folder.path);
        EXPECT_EQ(read.exit_code, 0u) << read.err;
        EXPECT_EQ(read.out.substr(0, read.out.find('\n', 30) + 1),
                  "Running Attempt index 0...\n{Tirana=10.8/10.8/10.8, George Town=32.5/32.5/32.5}\n");
        std::string missing = std::string(name) + ".gone";
        ToolResult gone = tool_run({"run", "--file", missing}, folder.path);
        EXPECT_EQ(gone.err, fatal_on(missing, 2));
    }
}

// The help text lists every option with its value and the commands that take it.
TEST(Options, HelpListsTheOptions) {
    TempFolder folder;
    ToolResult result = tool_run({"help"}, folder.path);
    EXPECT_EQ(result.exit_code, 0u);
    const char *options[][2] = {
        {"--file PATH", "generate, benchmark, run, verify:"}, {"--attempts LIST", "benchmark:"},
        {"--runs N", "benchmark:"},                  {"--warmups N", "benchmark:"},
        {"--order ORDER", "benchmark:"},
        {"--export-json PATH", "benchmark:"},        {"--export-csv PATH", "benchmark:"},
        {"--lines N", "generate:"},                  {"--state S", "generate:"},
        {"--page-cache MODE", "benchmark, run:"},
    };
    for (const auto &option : options) {
        std::regex line("\n  " + literal(option[0]) + " +" + literal(option[1]) + "\n");
        EXPECT_TRUE(std::regex_search(result.out, line)) << option[0];
    }
}
