// The tokenizer over a raw command line, and the slice operations that the
// command dispatch uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_line.h"

static std::vector<std::string> tokens_of(const std::string &line) {
    command_line.text = (const u8 *)line.c_str();
    command_line.length = (u32)line.size();
    command_line.cursor = 0;
    std::vector<std::string> tokens;
    for (;;) {
        StringSlice token = next_argument();
        if (token.count == 0) {
            EXPECT_EQ(token.bytes, nullptr);
            break;
        }
        tokens.push_back(std::string((const char *)token.bytes, token.count));
    }
    // Once used up, the line keeps yielding the empty slice.
    EXPECT_EQ(next_argument().count, 0u);
    return tokens;
}

struct TokenCase {
    const char *line;
    std::vector<std::string> tokens;
};

TEST(CommandLine, SplitsTokens) {
    const TokenCase cases[] = {
        {"", {}},
        {" \t ", {}},
        {"  run   \t0  ", {"run", "0"}},
        {"\"C:\\Program Files\\sb.exe\" run 0", {"\"C:\\Program Files\\sb.exe\"", "run", "0"}},
        // A quoted run may start inside a token and the token goes on after it.
        {"a\"b c\"d e", {"a\"b c\"d", "e"}},
        // Inside quotes a backslash makes the next byte plain.
        {"\"a\\\" b\" c", {"\"a\\\" b\"", "c"}},
        {"\"abc def", {"\"abc def"}},
        // Outside quotes a backslash is ordinary.
        {"a\\ b", {"a\\", "b"}},
        {"a\\\"b c\"", {"a\\\"b c\""}},
        {"x\r\n\v\fy z", {"x\r\n\v\fy", "z"}},
        {"\"\"", {"\"\""}},
        {"\"trailing\\", {"\"trailing\\"}},
    };
    for (const TokenCase &test_case : cases) {
        SCOPED_TRACE(test_case.line);
        EXPECT_EQ(tokens_of(test_case.line), test_case.tokens);
    }
}

TEST(CommandLine, MeasuresTheLineOnFirstUse) {
    // With no text yet, the tokenizer fetches the process's own line: the
    // arguments put together with the program's name first.
    command_line = CommandLine{};
    StringSlice program = next_argument();
    ASSERT_NE(program.count, 0u);
    EXPECT_NE(command_line.length, 0u);
    EXPECT_NE(std::string((const char *)program.bytes, program.count).find("stationbench_unit_tests"),
              std::string::npos);
}

TEST(StringSlice, Equality) {
    const u8 run_a[] = {'r', 'u', 'n', 'x'};
    const u8 run_b[] = {'r', 'u', 'n', 'y'};
    EXPECT_EQ(slices_equal(slice_make(nullptr, 0), slice_make(run_a, 0)), 1);
    EXPECT_EQ(slices_equal(slice_make(run_a, 3), slice_make(run_b, 3)), 1);
    EXPECT_EQ(slices_equal(slice_make(run_a, 3), SLICE_LITERAL("Run")), 0);
    EXPECT_EQ(slices_equal(slice_make(run_a, 2), SLICE_LITERAL("run")), 0);
    EXPECT_EQ(slices_equal(slice_make(run_a, 4), slice_make(run_b, 4)), 0);
}

struct DecimalCase {
    const char *text;
    s32 ok;
    u32 value;
};

TEST(StringSlice, ParseDecimal) {
    const DecimalCase cases[] = {
        {"", 0, 0},           {"12a", 0, 0},          {"-1", 0, 0},
        {"+1", 0, 0},         {" 1", 0, 0},           {"1.0", 0, 0},
        {"0", 1, 0},          {"007", 1, 7},          {"4294967295", 1, 4294967295u},
        {"4294967296", 1, 0}, {"4294967297", 1, 1},   {"99999999999", 1, 1215752191u},
    };
    for (const DecimalCase &test_case : cases) {
        SCOPED_TRACE(test_case.text);
        // Junk after the slice's end must not be read.
        std::string text = std::string(test_case.text) + "9x";
        u32 value = 12345;
        EXPECT_EQ(parse_decimal(slice_make((const u8 *)text.data(), (u32)text.size() - 2), &value), test_case.ok);
        EXPECT_EQ(value, test_case.value);
    }
}

struct UnquoteCase {
    std::string token;
    std::string argument;
};

// Windows' rules, within one token: quotes group and go, backslashes are plain
// but before a quote, where pairs halve and one left over keeps the quote.
TEST(CommandLine, UnquotesAsWindowsDoes) {
    const UnquoteCase cases[] = {
        {"plain", "plain"},
        {"\"a b\"", "a b"},
        {"a\"b c\"d", "ab cd"},
        {"\"\"", ""},
        {"\"C:\\Program Files\\x.txt\"", "C:\\Program Files\\x.txt"},
        {"C:\\dir\\x.txt", "C:\\dir\\x.txt"},
        {"a\\\\b", "a\\\\b"},
        {"\"a\\\"b\"", "a\"b"},
        {"\\\"", "\""},
        {"\\\\\"x\"", "\\x"},
        {"\\\\\\\"x", "\\\"x"},
        {"\"a\\\\\"", "a\\"},
        {"\"a\\\\\\\\\"", "a\\\\"},
        {"\"unclosed", "unclosed"},
        {"trailing\\", "trailing\\"},
    };
    for (const UnquoteCase &test_case : cases) {
        SCOPED_TRACE(test_case.token);
        std::string out(test_case.token.size() + 1, '#');
        StringSlice token = slice_make((const u8 *)test_case.token.data(), (u32)test_case.token.size());
        u32 count = command_line_unquote(token, (u8 *)out.data());
        EXPECT_EQ(std::string(out.data(), count), test_case.argument);
        EXPECT_EQ(out[count], '\0');
        // A token of a line that the system did not hand over is unquoted too.
        StringSlice argument = command_line_argument(token, (u8 *)out.data());
        EXPECT_EQ(std::string((const char *)argument.bytes, argument.count), test_case.argument);
    }
}
