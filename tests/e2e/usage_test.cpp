// The command word: missing, unrecognised, quoted, with spaces, asking for help
// or the version, and after a program name of any bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "temp_folder.h"
#include "tool_process.h"

// Every command word, as both messages list them.
#define COMMAND_WORDS \
    "\"generate\", \"benchmark\", \"run\", \"verify\", \"attempts\", \"version\", or \"help\""

static const char MISSING_LINE[] = "Missing argument - Has to be " COMMAND_WORDS ".\n";

static std::string invalid_line(const std::string &token) {
    return "Invalid argument \"" + token + "\" - Has to be " COMMAND_WORDS ".\n";
}

struct UsageCase {
    std::vector<std::string> arguments;
    std::string expected_out;
    uint32_t expected_code;
};

TEST(Usage, MissingAndUnrecognisedWords) {
    const UsageCase cases[] = {
        {{}, MISSING_LINE, 0x20000002},
        // An empty argument, or one of separators only, is a token in quotes,
        // as it would be on a Windows command line.
        {{""}, invalid_line("\"\""), 0x20000003},
        {{" \t "}, invalid_line("\" \t \""), 0x20000003},
        {{"Generate"}, invalid_line("Generate"), 0x20000003},
        {{"RUN"}, invalid_line("RUN"), 0x20000003},
        {{"gen"}, invalid_line("gen"), 0x20000003},
        {{"generates"}, invalid_line("generates"), 0x20000003},
        // The help words are matched as exactly as the commands.
        {{"Help"}, invalid_line("Help"), 0x20000003},
        {{"-help"}, invalid_line("-help"), 0x20000003},
        {{"-H"}, invalid_line("-H"), 0x20000003},
        {{"Version"}, invalid_line("Version"), 0x20000003},
        {{"-v"}, invalid_line("-v"), 0x20000003},
        {{"-version"}, invalid_line("-version"), 0x20000003},
        {{"--versions"}, invalid_line("--versions"), 0x20000003},
        {{"benchmark!", "run"}, invalid_line("benchmark!"), 0x20000003},
        // A quoted word keeps its quotes, so it is not the command word.
        {{"\"run\""}, invalid_line("\"run\""), 0x20000003},
        // An argument with a space stays one token, put in quotes.
        {{"run me"}, invalid_line("\"run me\""), 0x20000003},
        // Windows hands the command line over in its ANSI code page.
        {{"héllo"}, invalid_line(tool_argument_text("héllo")), 0x20000003},
    };
    TempFolder folder;
    for (const UsageCase &test_case : cases) {
        ToolResult result = tool_run(test_case.arguments, folder.path);
        SCOPED_TRACE(test_case.expected_out);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.out, test_case.expected_out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_code, tool_visible_exit_code(test_case.expected_code));
    }
}

// The program's own name is skipped whatever it holds: quotes, backslashes and
// spaces in it leave the command word and the index where they are.
TEST(Usage, ProgramNameIsOneTokenWhateverItHolds) {
    if (tool_is_windows()) GTEST_SKIP() << "Windows hands the tool its command line whole";
    const char *names[] = {
        "/opt/x\"y/stationbench", "/opt/x y/stationbench", "\"", "\\", "x\\", "\\\"", "\"\"", "a\"b c\"d", "",
    };
    TempFolder folder;
    const size_t count = tool_attempt_labels().size();
    for (const char *name : names) {
        SCOPED_TRACE(name);
        ToolRunOptions options;
        options.program_name = name;
        ToolResult result = tool_run_with({"run", std::to_string(count)}, folder.path, options);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.out, "Invalid Attempt index " + std::to_string(count) + " - Valid attempts are from 0 to " +
                                  std::to_string(count - 1) + "\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_code, tool_visible_exit_code(0x20000004));
    }
}

// Runs each command line, which must succeed with the same output and nothing
// on standard error, and returns that output.
static std::string usage_one_text(const std::vector<std::vector<std::string>> &requests, const TempFolder &folder) {
    std::string first;
    for (const std::vector<std::string> &request : requests) {
        std::string line;
        for (const std::string &argument : request) line += "[" + argument + "] ";
        SCOPED_TRACE(line);
        ToolResult result = tool_run(request, folder.path);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0u);
        EXPECT_EQ(result.err, "");
        if (first.empty()) first = result.out;
        EXPECT_EQ(result.out, first);
    }
    return first;
}

// help, -h and --help print the same usage text and succeed; later tokens
// change nothing.
TEST(Usage, HelpPrintsTheUsageText) {
    TempFolder folder;
    const std::vector<std::vector<std::string>> requests = {{"help"}, {"-h"}, {"--help"}, {"help", "run"}};
    std::string first = usage_one_text(requests, folder);
    EXPECT_EQ(first.rfind("Usage: stationbench COMMAND\n", 0), 0u) << first;
    for (const char *line : {"\n  generate    writes measurements.txt", "\n  run [N]     runs attempt N",
                             "\n  benchmark   runs every attempt", "\n  verify      runs every attempt once",
                             "code 0x20000005 when any differs\n",
                             "\n  attempts    lists the attempts, one tab-separated line each",
                             "\n  version     prints the commit",
                             "\n  help        prints this text",
                             "\nAttempts:\n  0  Attempt 01\n", "doc/reference.md, under \"Exit codes\".\n"}) {
        EXPECT_NE(first.find(line), std::string::npos) << line;
    }
    // Nothing is read or made.
    EXPECT_FALSE(std::filesystem::exists(folder.file("measurements.txt")));
}

// version and --version print the commit of the build on one line and
// succeed; later tokens change nothing, and nothing is read or made.
TEST(Usage, VersionPrintsOneLine) {
    TempFolder folder;
    const std::vector<std::vector<std::string>> requests = {{"version"}, {"--version"}, {"version", "--file", "x"}};
    std::string first = usage_one_text(requests, folder);
    EXPECT_TRUE(std::regex_match(first, std::regex("([0-9a-f]{40}(-modified)?|unknown)\n"))) << first;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

// doc/reference.md shows the help text as an indented block after its first line;
// it must be what the tool prints, so that the reference never drifts from it.
static std::string reference_help_block() {
    std::ifstream file(std::string(STATIONBENCH_SOURCE_DIR) + "/doc/reference.md");
    std::stringstream whole;
    whole << file.rdbuf();
    std::istringstream lines(whole.str());
    std::string line, block;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (!inside) {
            inside = line == "    Usage: stationbench COMMAND";
            if (!inside) continue;
        } else if (!line.empty() && line.rfind("    ", 0) != 0) {
            break;
        }
        block += (line.empty() ? line : line.substr(4)) + "\n";
    }
    while (block.size() >= 2 && block.compare(block.size() - 2, 2, "\n\n") == 0) block.pop_back();
    return block;
}

TEST(Usage, TheReferenceShowsTheHelpTextAsPrinted) {
    TempFolder folder;
    ToolResult result = tool_run({"help"}, folder.path);
    ASSERT_EQ(result.exit_code, 0u);
    std::string block = reference_help_block();
    ASSERT_FALSE(block.empty()) << "doc/reference.md has no help block";
    EXPECT_EQ(block, result.out);
}
