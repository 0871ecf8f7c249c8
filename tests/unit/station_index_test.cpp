// The fast attempts' own tables: the temperature table against
// parse_temperature on every short text, and the station index's keys.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>

#include "attempts/shared/line_rules.h"
#include "attempts/shared/station_index.h"
#include "platform/platform.h"
#include "temperature_texts.h"

// The text as the scan sees it: a name and ";" in front, a line feed after it.
// The table also sees the byte after the text, and finds nothing when that is
// not a line feed.
static bool temperature_table_lookup(const std::string &text, f64 *value) {
    std::string line = "station;" + text + "\n";
    u64 line8;
    memcpy(&line8, line.data() + line.size() - 8, 8);
    bool found = temperature_line_lookup(line8, text.size(), value);
    for (char after : {'\r', ';', '0', '\0'}) {
        line.back() = after;
        memcpy(&line8, line.data() + line.size() - 8, 8);
        f64 unused = 0;
        EXPECT_FALSE(temperature_line_lookup(line8, text.size(), &unused)) << text << " then " << (int)after;
    }
    return found;
}

struct StationIndexTest : ::testing::Test {
    Arena *arena = arena_create(1ull << 28, 8192, 32);
    StationIndex *index = station_index_create(arena);
    void TearDown() override { platform_memory_release(arena, arena->reserved); }
};

TEST_F(StationIndexTest, EveryShortFormHasParseTemperaturesValue) {
    std::vector<std::string> texts = temperature_common_form_texts();
    EXPECT_EQ(texts.size(), 2200u);
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        f64 value = 0;
        ASSERT_TRUE(temperature_table_lookup(text, &value));
        f64 expected = parse_temperature({(const u8 *)text.data(), (u32)text.size()});
        EXPECT_EQ(memcmp(&value, &expected, sizeof(value)), 0) << value << " " << expected;
    }
}

TEST_F(StationIndexTest, NoOtherTextIsInTheTable) {
    // Every text of up to 6 bytes over bytes that the forms use and a few that
    // they do not.
    u32 accepted = 0;
    for (const std::string &text : temperature_texts_over("019-.;x\r", 6)) {
        f64 value;
        bool found = temperature_table_lookup(text, &value);
        EXPECT_EQ(found, temperature_text_is_common_form(text)) << text;
        accepted += found;
    }
    // Over "0", "1" and "9": 3 × 3 × (1 + 3) × 2 signs.
    EXPECT_EQ(accepted, 72u);
}

TEST_F(StationIndexTest, OnlyTheTextsOwnLengthFindsIt) {
    // The scan passes every length from -65 to 63, wrapped round when its ";"
    // lies after the line feed; the bytes before the text are ";" or digits.
    for (const std::string &text : temperature_common_form_texts()) {
        for (const char *before : {"station;", "12;4;-5;"}) {
            std::string line = before + text + "\n";
            u64 line8;
            memcpy(&line8, line.data() + line.size() - 8, 8);
            for (s64 length = -65; length <= 63; length += 1) {
                f64 value;
                bool found = temperature_line_lookup(line8, (u64)length, &value);
                ASSERT_EQ(found, length == (s64)text.size()) << before << text << " at length " << length;
            }
        }
    }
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
        EXPECT_EQ(index->slots[slot].count, 3.0);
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
        EXPECT_EQ(index->slots[slot].count, i == 5 ? 2.0 : 1.0);
    }
}
