// The line rules: the temperature parser, one table of texts, each with the
// double that parse_temperature makes of it and the whole number of tenths
// that temperature_tenths makes of the same parts; and where lines start,
// told from a piece of the bytes, against the lines that the scan from the
// first byte finds.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "attempts/frame/line_rules.h"

struct TemperatureCase {
    const char *text;
    f64 value;  // by the parser's rule: integer part + tenths × 0.1
    s64 tenths;
};

TEST(TemperatureParser, ValueAndTenths) {
    const TemperatureCase cases[] = {
        {"1.0", 1.0, 10},
        {"0.0", 0.0, 0},
        {"1.5", 1.5, 15},
        {"12.3", 12.0 + 3 * 0.1, 123},
        {"-12.3", -(12.0 + 3 * 0.1), -123},
        {"35.5", 35.5, 355},
        {"-19.4", -(19.0 + 4 * 0.1), -194},
        {"99.9", 99.0 + 9 * 0.1, 999},
        // No ".": 0.0, whatever the digits or the sign.
        {"12", 0.0, 0},
        {"-", 0.0, 0},
        {"", 0.0, 0},
        {"-7", 0.0, 0},
        // The second decimal is ignored, not rounded.
        {"12.34", 12.0 + 3 * 0.1, 123},
        {"12.99", 12.0 + 9 * 0.1, 129},
        // Other bytes are skipped, a later ";" included.
        {"1x2.5", 12.5, 125},
        {"1;2.5", 12.5, 125},
        {" 4.5", 4.5, 45},
        {"+4.5", 4.5, 45},
        {"4.5\r", 4.5, 45},
        // Only a leading "-" counts.
        {"4-.5", 4.5, 45},
        {"--4.5", -4.5, -45},
        // The integer wraps modulo 2^32.
        {"4294967296.5", 0.5, 5},
        {"4294967301.0", 5.0, 50},
        {"4294967295.9", 4294967295.0 + 9 * 0.1, 42949672959ll},
        // The tenths byte is taken unchecked: ":" is ten tenths, "a" 49.
        {"1.:", 1.0 + 10 * 0.1, 20},
        {"1.a", 1.0 + 49 * 0.1, 59},
        // A final "." takes the line feed after the text as its tenths byte:
        // (10 - 48) as an unsigned byte is 218.
        {"12.", 12.0 + 218 * 0.1, 338},
        // Nothing after the tenths digit is looked at.
        {"1.29999", 1.0 + 2 * 0.1, 12},
        {"-0.0", -0.0, 0},
        // Bit for bit, with integer part 0: the tenths times 0.1, which is not
        // always the nearest double to the decimal (3 / 10 would give
        // 0x1.3333333333333p-2 here).
        {"0.3", 0x1.3333333333334p-2, 3},
        {"-0.3", -0x1.3333333333334p-2, -3},
        {"0.6", 0x1.3333333333334p-1, 6},
        {"0.7", 0x1.6666666666667p-1, 7},
        {"0.1", 0x1.999999999999ap-4, 1},
        {"0.9", 0x1.ccccccccccccdp-1, 9},
    };
    for (const TemperatureCase &test_case : cases) {
        SCOPED_TRACE(test_case.text);
        // In the scan a line feed always follows the text.
        std::string bytes = std::string(test_case.text) + "\n";
        StringSlice text = {(const u8 *)bytes.data(), (u32)(bytes.size() - 1)};
        f64 value = parse_temperature(text);
        EXPECT_EQ(value, test_case.value);
        EXPECT_EQ(signbit(value), signbit(test_case.value));
        EXPECT_EQ(temperature_tenths(temperature_parts(text)), test_case.tenths);
    }
}

// Every piece [from, to) of short inputs of the bytes that matter, with every
// line start at or before `from` known: the first line start in the piece is
// the first that the scan from byte 0 makes there, and reading from a known
// line start reads nothing before it.
TEST(LineStarts, FoundFromAPieceAsTheScanFindsThem) {
    u64 state = 0x9E3779B97F4A7C15ull;
    for (u32 input = 0; input < 400; input += 1) {
        std::string bytes;
        u32 length = input % 23;
        for (u32 i = 0; i < length; i += 1) {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            bytes += "a;\n1"[state % 4];
        }
        const u8 *view = (const u8 *)bytes.data();
        u64 size = bytes.size();
        std::vector<u64> starts = {0};
        InputLine line;
        while (input_line_at(view, size, starts.back(), &line)) starts.push_back(line.next);
        for (u64 from = 0; from <= size; from += 1) {
            for (u64 to = from; to <= size; to += 1) {
                u64 expected = to;
                for (u64 start : starts) {
                    if (start >= from && start < to) {
                        expected = start;
                        break;
                    }
                }
                SCOPED_TRACE(bytes + " from " + std::to_string(from) + " to " + std::to_string(to));
                EXPECT_EQ(input_line_start_from(view, size, from, to), expected);
                for (u64 known : starts) {
                    if (known > from) break;
                    // The bytes before the known start are not there.
                    std::string piece = std::string(known, '\0') + bytes.substr(known);
                    for (u64 i = 0; i < known; i += 1) piece[i] = "\n;"[i % 2];
                    EXPECT_EQ(input_line_start_after((const u8 *)piece.data(), size, known, from, to), expected)
                        << "from the line start " << known;
                }
            }
        }
    }
}
