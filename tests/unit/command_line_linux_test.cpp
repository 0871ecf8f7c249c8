// The raw command line that the Linux backend puts together from the argument
// vector, read back by the tokenizer.
#include <gtest/gtest.h>
#include <string.h>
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
        // Other arguments keep their bytes where they make one token as they
        // are; otherwise they are quoted as Windows quotes: a separator or
        // nothing, a quoted run that does not close, a backslash at its end.
        {{"sb", "run me"}, "\"sb\" \"run me\"", {"\"sb\"", "\"run me\""}},
        {{"sb", ""}, "\"sb\" \"\"", {"\"sb\"", "\"\""}},
        {{"sb", "\"run\"", "a\\b"}, "\"sb\" \"run\" a\\b", {"\"sb\"", "\"run\"", "a\\b"}},
        {{"sb", "a\"b"}, "\"sb\" \"a\\\"b\"", {"\"sb\"", "\"a\\\"b\""}},
        {{"sb", "a \"b\" c"}, "\"sb\" \"a \\\"b\\\" c\"", {"\"sb\"", "\"a \\\"b\\\" c\""}},
        {{"sb", "dir\\x y\\"}, "\"sb\" \"dir\\x y\\\\\"", {"\"sb\"", "\"dir\\x y\\\\\""}},
        {{"sb", "\"a\\"}, "\"sb\" \"\\\"a\\\\\"", {"\"sb\"", "\"\\\"a\\\\\""}},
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

// Every argument of bytes that matter to the quoting, in every order up to
// four long, comes back whole: one token for each, found again by its place
// in the line, and the token either the argument itself or quoted so that
// Windows' rules of unquoting give it back.
TEST(LinuxCommandLine, EveryArgumentComesBackByteForByte) {
    const char alphabet[] = {'a', ' ', '\t', '"', '\\'};
    std::vector<std::string> arguments = {""};
    for (size_t length = 1; length <= 4; length += 1) {
        size_t count = 1;
        for (size_t i = 0; i < length; i += 1) count *= sizeof(alphabet);
        for (size_t code = 0; code < count; code += 1) {
            std::string argument;
            for (size_t rest = code, i = 0; i < length; i += 1, rest /= sizeof(alphabet)) {
                argument += alphabet[rest % sizeof(alphabet)];
            }
            arguments.push_back(argument);
        }
    }
    for (size_t first = 0; first < arguments.size(); first += 1) {
        // Each argument beside a neighbour, so that none runs into the next.
        std::vector<std::string> copies = {"sb", arguments[first], arguments[(first * 7 + 3) % arguments.size()], "z"};
        std::vector<char *> vector;
        for (std::string &copy : copies) vector.push_back(copy.data());
        std::string line(linux_command_line_size((u32)vector.size(), vector.data()), '\0');
        linux_command_line_write((u32)vector.size(), vector.data(), line.data());
        command_line.text = (const u8 *)line.c_str();
        command_line.length = (u32)strlen(line.c_str());
        command_line.cursor = 0;
        SCOPED_TRACE(line);
        for (u32 index = 0; index < vector.size(); index += 1) {
            StringSlice token = next_argument();
            ASSERT_NE(token.count, 0u) << index;
            u32 found = 99;
            EXPECT_TRUE(linux_command_line_argument_index((u32)vector.size(), vector.data(),
                                                          (u64)(token.bytes - (const u8 *)line.c_str()), token.count,
                                                          &found));
            EXPECT_EQ(found, index);
            if (index == 0) continue;
            std::string text((const char *)token.bytes, token.count);
            std::string unquoted(token.count + 1, '\0');
            unquoted.resize(command_line_unquote(token, (u8 *)unquoted.data()));
            EXPECT_TRUE(text == copies[index] || unquoted == copies[index]) << "[" << copies[index] << "]";
        }
        EXPECT_EQ(next_argument().count, 0u);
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
