// The raw command line that the Linux backend puts together from the argument
// vector, read back by the tokenizer.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/linux_command_line.h"

struct LineCase {
    std::vector<std::string> arguments;
    std::string line;
    std::vector<std::string> tokens;  // the program's name first, as the tokenizer gives it
};

TEST(LinuxCommandLine, SplitsBackIntoTheArguments) {
    const LineCase cases[] = {
        {{"stationbench", "run", "0"}, "\"stationbench\" run 0", {"\"stationbench\"", "run", "0"}},
        // The name is one token whatever it holds.
        {{"/opt/x\"y/sb", "run", "1"}, "\"/opt/x\\\"y/sb\" run 1", {"\"/opt/x\\\"y/sb\"", "run", "1"}},
        {{"/opt/a b/sb", "run"}, "\"/opt/a b/sb\" run", {"\"/opt/a b/sb\"", "run"}},
        {{"x\\", "run"}, "\"x\\\\\" run", {"\"x\\\\\"", "run"}},
        {{"\\\"", "run"}, "\"\\\\\\\"\" run", {"\"\\\\\\\"\"", "run"}},
        {{"", "run"}, "\"\" run", {"\"\"", "run"}},
        {{"sb"}, "\"sb\"", {"\"sb\""}},
        // Other arguments keep their bytes: quoted when they hold a separator
        // or nothing, never escaped.
        {{"sb", "run me"}, "\"sb\" \"run me\"", {"\"sb\"", "\"run me\""}},
        {{"sb", ""}, "\"sb\" \"\"", {"\"sb\"", "\"\""}},
        {{"sb", "\"run\"", "a\\b"}, "\"sb\" \"run\" a\\b", {"\"sb\"", "\"run\"", "a\\b"}},
        {{}, "", {}},
    };
    for (const LineCase &test_case : cases) {
        SCOPED_TRACE(test_case.line);
        std::vector<std::string> copies = test_case.arguments;
        std::vector<char *> arguments;
        for (std::string &argument : copies) arguments.push_back(argument.data());
        u32 count = (u32)arguments.size();
        u64 size = linux_command_line_size(count, arguments.data());
        EXPECT_GE(size, test_case.line.size() + 1);
        // Bytes after the space that the size asks for stay untouched.
        std::string line(size + 8, '#');
        linux_command_line_write(count, arguments.data(), line.data());
        EXPECT_EQ(std::string(line.c_str()), test_case.line);
        EXPECT_EQ(line.substr(size), std::string(8, '#'));

        command_line.text = (const u8 *)line.c_str();
        command_line.length = (u32)test_case.line.size();
        command_line.cursor = 0;
        std::vector<std::string> tokens;
        for (StringSlice token = next_argument(); token.count != 0; token = next_argument()) {
            tokens.push_back(std::string((const char *)token.bytes, token.count));
        }
        EXPECT_EQ(tokens, test_case.tokens);
    }
    command_line = CommandLine{};
}

// Reads the first token with no address space left for the line's mapping.
static void command_line_test_first_token_without_memory() {
    console_init();
    command_line = CommandLine{};
    rlimit limit = {1 << 20, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    next_argument();
}

// The line lives in memory mapped for it; when the system refuses the mapping,
// the process ends with the system's code instead of reading an empty line. A
// fresh process for the case, since the line is made once per process.
TEST(LinuxCommandLineDeathTest, UnmappableLineIsAFatalMemoryFailure) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(command_line_test_first_token_without_memory(), testing::ExitedWithCode(12),
                "^Program terminated due to a fatal error: Cannot allocate memory\n$");
}
