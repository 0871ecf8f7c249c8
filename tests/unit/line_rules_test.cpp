// The temperature parser of the line rules: one table of texts, each with the
// double that parse_temperature makes of it and the whole number of tenths
// that temperature_tenths makes of the same parts.
#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "attempts/shared/line_rules.h"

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
