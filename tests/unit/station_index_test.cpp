// The fast attempts' own tables: the temperature table against
// parse_temperature on every short text, and the station index's keys.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>

#include "attempts/line_rules.h"
#include "attempts/station_index.h"
#include "platform/platform.h"

// The forms that the table takes: "-" optional, one or two digits, ".", one digit.
static bool temperature_text_is_short_form(const std::string &text) {
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') i += 1, digits += 1;
    return digits >= 1 && digits <= 2 && i + 2 == text.size() && text[i] == '.' && text[i + 1] >= '0' &&
           text[i + 1] <= '9';
}

// The text as the scan sees it: a name and ";" in front, a line feed after it.
// Both tables give one answer; the line table alone also sees the byte after
// the text, and finds nothing when that is not a line feed.
static bool temperature_table_lookup(const TemperatureEntry *table, const std::string &text, f64 *value) {
    std::string line = "station;" + text + "\n";
    u64 last8;
    memcpy(&last8, line.data() + line.size() - 9, 8);
    bool found = temperature_lookup(table, last8, text.size(), value);
    u64 line8;
    memcpy(&line8, line.data() + line.size() - 8, 8);
    f64 line_value = 0;
    EXPECT_EQ(temperature_line_lookup(line8, text.size(), &line_value), found) << text;
    if (found) EXPECT_EQ(memcmp(&line_value, value, sizeof(line_value)), 0) << text;
    for (char after : {'\r', ';', '0', '\0'}) {
        line.back() = after;
        memcpy(&line8, line.data() + line.size() - 8, 8);
        EXPECT_FALSE(temperature_line_lookup(line8, text.size(), &line_value)) << text << " then " << (int)after;
    }
    return found;
}

struct StationIndexTest : ::testing::Test {
    Arena *arena = arena_create(1ull << 28, 8192, 32);
    StationIndex *index = station_index_create(arena);
    void TearDown() override { platform_memory_release(arena, arena->reserved); }
};

TEST_F(StationIndexTest, EveryShortFormHasParseTemperaturesValue) {
    u32 forms = 0;
    for (int negative = 0; negative < 2; negative += 1) {
        for (int tens = -1; tens < 10; tens += 1) {
            for (int units = 0; units < 10; units += 1) {
                for (int tenths = 0; tenths < 10; tenths += 1) {
                    std::string text = negative ? "-" : "";
                    if (tens >= 0) text += (char)('0' + tens);
                    text += (char)('0' + units);
                    text += '.';
                    text += (char)('0' + tenths);
                    SCOPED_TRACE(text);
                    f64 value = 0;
                    ASSERT_TRUE(temperature_table_lookup(index->temperatures, text, &value));
                    f64 expected = parse_temperature({(const u8 *)text.data(), (u32)text.size()});
                    EXPECT_EQ(memcmp(&value, &expected, sizeof(value)), 0) << value << " " << expected;
                    forms += 1;
                }
            }
        }
    }
    EXPECT_EQ(forms, 2200u);
}

TEST_F(StationIndexTest, NoOtherTextIsInTheTable) {
    // Every text of up to 6 bytes over bytes that the forms use and a few that
    // they do not.
    static const char alphabet[] = "019-.;x\r";
    const u32 letters = sizeof(alphabet) - 1;
    u32 accepted = 0;
    for (u32 length = 0; length <= 6; length += 1) {
        u32 combinations = 1;
        for (u32 i = 0; i < length; i += 1) combinations *= letters;
        for (u32 combination = 0; combination < combinations; combination += 1) {
            std::string text;
            for (u32 i = 0, rest = combination; i < length; i += 1, rest /= letters) text += alphabet[rest % letters];
            f64 value;
            bool found = temperature_table_lookup(index->temperatures, text, &value);
            EXPECT_EQ(found, temperature_text_is_short_form(text)) << text;
            accepted += found;
        }
    }
    // Over "0", "1" and "9": 3 × 3 × (1 + 3) × 2 signs.
    EXPECT_EQ(accepted, 72u);
}

static StringSlice station_slice(const std::string &text) { return {(const u8 *)text.data(), (u32)text.size()}; }

TEST_F(StationIndexTest, NamesThatShareTheirKeyOrHomeStayApart) {
    // The same first 8 bytes and length, so the same home slot; 40 bytes with
    // the same first 32, so the same key.
    const std::string names[] = {"Prefix0_1", "Prefix0_2", std::string(32, 'L') + "tail_one",
                                 std::string(32, 'L') + "tail_two", std::string(32, 'L'), std::string(31, 'L')};
    for (u32 round = 0; round < 3; round += 1) {
        for (u32 i = 0; i < 6; i += 1) station_index_add_name(index, station_slice(names[i]), (f64)i);
    }
    ASSERT_EQ(index->station_count, 6u);
    for (u32 i = 0; i < 6; i += 1) {
        u32 slot = index->first_seen[i];
        EXPECT_EQ(std::string((const char *)index->names[slot].bytes, index->names[slot].count), names[i]);
        EXPECT_EQ(index->slots[slot].count, 3u);
        EXPECT_EQ(index->slots[slot].sum, 3.0 * i);
    }
}

TEST_F(StationIndexTest, KeepsTheFirst512NamesAndNeverTheEmptyOne) {
    std::string names[600];
    station_index_add_name(index, station_slice(""), 1.0);
    for (u32 i = 0; i < 600; i += 1) {
        names[i] = "n" + std::to_string(i);
        station_index_add_name(index, station_slice(names[i]), 1.0);
    }
    station_index_add_name(index, station_slice(names[5]), 2.0);
    station_index_add_name(index, station_slice(names[520]), 2.0);
    station_index_add_name(index, station_slice(""), 1.0);
    ASSERT_EQ(index->station_count, 512u);
    for (u32 i = 0; i < 512; i += 1) {
        u32 slot = index->first_seen[i];
        EXPECT_EQ(index->names[slot].count, names[i].size());
        EXPECT_EQ(index->slots[slot].count, i == 5 ? 2u : 1u);
    }
}
