// Every directive the tool prints with, as rows of (expected text, format,
// argument), and the arena side of format_to_arena.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "memory/format.h"
#include "platform/platform.h"

// Formats each table row into an arena, then checks the text, its terminating NUL and the arena
// position; later tests cover whole output lines and string precision. A row's kind selects which
// of its two values is passed and as which C type, because the argument has to match the directive
// in the format. Each test gets an arena of its own, and the table test pops back to a mark after
// every row, so a row's text must be read before that pop.
enum FormatArgument { ARGUMENT_U64, ARGUMENT_U32, ARGUMENT_F64, ARGUMENT_NONE };

struct FormatCase {
    const char *expected;
    const char *format;
    FormatArgument kind;
    // Also holds the value of ARGUMENT_U32 rows, and is 0 where the kind does not use it.
    unsigned long long integer;
    double real;
};

// Many rows sit on edges. 999999 scales to 999.999, which rounds to 1000.00 but keeps its k, and
// 10^15 stays in T as 1000.00T. 12.25, -3.25 and 0.125 are exact in binary, so they are true
// halfway cases and show rounding away from zero. 99.95 carries into a new digit, and -0.04 keeps
// its sign although it rounds to zero.
static const FormatCase FORMAT_CASES[] = {
    // metric form, two digits, no space
    {"0", "%_$.2llu", ARGUMENT_U64, 0, 0},
    {"100.00k", "%_$.2llu", ARGUMENT_U64, 100000, 0},
    {"1.00M", "%_$.2llu", ARGUMENT_U64, 1000000, 0},
    {"999.00M", "%_$.2llu", ARGUMENT_U64, 999000000, 0},
    {"1.00G", "%_$.2llu", ARGUMENT_U64, 1000000000, 0},
    {"1000.00k", "%_$.2llu", ARGUMENT_U64, 999999, 0},
    {"1000.00T", "%_$.2llu", ARGUMENT_U64, 1000000000000000ull, 0},
    // metric form, five digits, with and without the space
    {"2.34568 G", "%$.5llu", ARGUMENT_U64, 2345678901ull, 0},
    {"1.02400 k", "%$.5llu", ARGUMENT_U64, 1024, 0},
    {"999 ", "%$.5llu", ARGUMENT_U64, 999, 0},
    {"1 k", "%$.5llu", ARGUMENT_U64, 1000, 0},
    {"1 k", "%$.5llu", ARGUMENT_U64, 1023, 0},
    {"12.34568G", "%_$.5llu", ARGUMENT_U64, 12345678901ull, 0},
    {"999", "%_$.5llu", ARGUMENT_U64, 999, 0},
    {"1k", "%_$.5llu", ARGUMENT_U64, 1000, 0},
    {"512", "%_$.5llu", ARGUMENT_U64, 512, 0},
    {"123.45679M", "%_$.5llu", ARGUMENT_U64, 123456789, 0},
    // plain integers
    {"1000000000", "%llu", ARGUMENT_U64, 1000000000, 0},
    {"18446744073709551615", "%llu", ARGUMENT_U64, ~0ull, 0},
    {"0", "%lu", ARGUMENT_U32, 0, 0},
    {"4294967295", "%lu", ARGUMENT_U32, 4294967295u, 0},
    // fixed point
    {"4.100000", "%f", ARGUMENT_F64, 0, 4.1},
    {"0.041152", "%f", ARGUMENT_F64, 0, 123456789.0 / 3000000000.0},
    {"-0.0", "%.1f", ARGUMENT_F64, 0, -0.04},
    {"-0.0", "%.1f", ARGUMENT_F64, 0, -0.03},
    {"0.0", "%.1f", ARGUMENT_F64, 0, 0.04},
    {"12.3", "%.1f", ARGUMENT_F64, 0, 12.25},
    {"-12.3", "%.1f", ARGUMENT_F64, 0, -12.25},
    {"-3.3", "%.1f", ARGUMENT_F64, 0, -3.25},
    {"100.0", "%.1f", ARGUMENT_F64, 0, 99.95},
    {"35.5", "%.1f", ARGUMENT_F64, 0, 35.5},
    {"-19.4", "%.1f", ARGUMENT_F64, 0, -19.4},
    {"0.13", "%.2f", ARGUMENT_F64, 0, 0.125},
    {"123.45", "%.2f", ARGUMENT_F64, 0, 123.45},
    {"NaN", "%f", ARGUMENT_F64, 0, NAN},
    {"Inf", "%f", ARGUMENT_F64, 0, INFINITY},
    {"-Inf", "%.1f", ARGUMENT_F64, 0, -INFINITY},
    // a percent sign
    {"75%", "75%%", ARGUMENT_NONE, 0, 0},
};

static StringSlice format_case(Arena *arena, const FormatCase &test_case) {
    switch (test_case.kind) {
    case ARGUMENT_U64: return format_to_arena(arena, test_case.format, test_case.integer);
    // %lu reads an unsigned long, which is 64 bits wide on Linux and 32 on Windows; narrowing to
    // u32 first gives the same value on both.
    case ARGUMENT_U32: return format_to_arena(arena, test_case.format, (unsigned long)(u32)test_case.integer);
    case ARGUMENT_F64: return format_to_arena(arena, test_case.format, test_case.real);
    case ARGUMENT_NONE: break;
    }
    return format_to_arena(arena, test_case.format);
}

// Copies by count and not up to the NUL, so a wrong count shows in the comparison.
static std::string text_of(StringSlice slice) { return std::string((const char *)slice.bytes, slice.count); }

class Format : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this runs again every time.
    Arena *arena = arena_create(1 << 20, 8192, 32);
    ~Format() override { platform_memory_release(arena, arena->reserved); }
};

TEST_F(Format, Directives) {
    for (const FormatCase &test_case : FORMAT_CASES) {
        SCOPED_TRACE(test_case.format);
        u64 mark = arena_position(arena);
        StringSlice text = format_case(arena, test_case);
        EXPECT_EQ(text_of(text), test_case.expected);
        // One push of the text and its NUL.
        EXPECT_EQ(text.bytes[text.count], 0);
        // Positions count from the arena's own address: a one-byte text at offset p must leave the
        // position at p + 2.
        EXPECT_EQ(arena_position(arena), (u64)(text.bytes - (const u8 *)arena) + text.count + 1);
        arena_pop_to(arena, mark);
    }
}

TEST_F(Format, WholeLines) {
    EXPECT_EQ(text_of(format_to_arena(arena, "%.*s - %_$.5llu ticks - %fs - %fms\n", 7, "Reading",
                                      12345678901ull, 4.1, 4100.0)),
              "Reading - 12.34568G ticks - 4.100000s - 4100.000000ms\n");
    EXPECT_EQ(text_of(format_to_arena(arena, "Written %_$.2llu lines of measurements.\n", 100000ull)),
              "Written 100.00k lines of measurements.\n");
    EXPECT_EQ(text_of(format_to_arena(arena, "%.*s - Warmup #%lu\n", 10, "Attempt 01", (unsigned long)3)),
              "Attempt 01 - Warmup #3\n");
}

TEST_F(Format, Strings) {
    StringSlice empty = format_to_arena(arena, "%.*s", 0, "abc");
    EXPECT_EQ(empty.count, 0u);
    // Must hold before the next line reads through the pointer.
    ASSERT_NE(empty.bytes, nullptr);
    EXPECT_EQ(empty.bytes[0], 0);
    // The count is a limit: the text stops early at a NUL.
    EXPECT_EQ(text_of(format_to_arena(arena, "[%.*s]", 10, "ab\0cdefghij")), "[ab]");
    EXPECT_EQ(text_of(format_to_arena(arena, "%.*s", 3, "abcdef")), "abc");
    EXPECT_EQ(text_of(format_to_arena(arena, "%.*s", 4, (const char *)nullptr)), "null");

    std::string long_text(5000, 'x');
    // A different last byte makes a lost or repeated tail visible, as the angle brackets do for
    // both ends.
    long_text[4999] = 'y';
    StringSlice whole = format_to_arena(arena, "<%.*s>", (int)long_text.size(), long_text.c_str());
    EXPECT_EQ(text_of(whole), "<" + long_text + ">");
}
