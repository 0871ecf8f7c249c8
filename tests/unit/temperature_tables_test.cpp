// The temperature tables of the fast attempts, all made by the one generator:
// every text of the forms they hold found with what its owner folds for it,
// no other text found, and no text found at any length but its own, each
// looked up as that table's kernels look it up.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "attempts/keys/chunk_temperatures.h"
#include "attempts/keys/lean_temperatures.h"
#include "attempts/keys/scan_temperatures.h"
#include "attempts/simd/simd_baseline.h"
#include "attempts/keys/tally_temperatures.h"
#include "temperature_texts.h"

// The in-order scan: by the text's length, for its double.
static bool scan_table_lookup(u64 line8, s64 length, TemperatureEntry *found) {
    return scan_temperature_lookup(line8, (u64)length, &found->value);
}

static bool scan_table_folds(const TemperatureEntry *found, TemperatureParts parts) {
    f64 expected = temperature_value(parts);
    return memcmp(&found->value, &expected, sizeof(expected)) == 0;
}

// The chunk tables' multiplicative table (Attempt 03, and the tally kernel
// without a fast bit extraction): by the distance from the ";" to the line feed, for
// what the line adds to a running word.
static bool chunk_table_lookup(u64 line8, s64 length, TemperatureEntry *found) {
    u64 key = line8 & chunk_temperature_key_mask((u64)(length + 1));
    const TemperatureEntry *entry = temperature_table_entry(chunk_temperatures.entries, key);
    if (entry->key != key) return false;
    *found = *entry;
    return true;
}

static bool chunk_table_folds(const TemperatureEntry *found, TemperatureParts parts) {
    return found->integer == chunk_reading(temperature_tenths(parts));
}

// The tally kernel's table by bit extraction: the same key, another index.
static bool tally_table_lookup(u64 line8, s64 length, TemperatureEntry *found) {
    u64 key = line8 & chunk_temperature_key_mask((u64)(length + 1));
    const TemperatureEntry *entry =
        tally_temperature_at(simd_extract_bits(tally_temperature_index_word(key), TALLY_TEMPERATURE_INDEX_BITS));
    if (entry->key != key) return false;
    *found = *entry;
    return true;
}

// The lean tally scan's: the same key again, extracted as it is loaded.
static bool lean_table_lookup(u64 line8, s64 length, TemperatureEntry *found) {
    u64 key = line8 & chunk_temperature_key_mask((u64)(length + 1));
    const TemperatureEntry *entry = lean_temperature_at(simd_extract_bits(key, LEAN_TEMPERATURE_INDEX_BITS));
    if (entry->key != key) return false;
    *found = *entry;
    return true;
}

struct TemperatureTableCase {
    const char *name;
    bool (*lookup)(u64 line8, s64 length, TemperatureEntry *found);
    bool (*folds)(const TemperatureEntry *found, TemperatureParts parts);
};

static const TemperatureTableCase TEMPERATURE_TABLES[] = {
    {"in-order scan", scan_table_lookup, scan_table_folds},
    {"the chunks' multiplicative table", chunk_table_lookup, chunk_table_folds},
    {"the tally kernel's table by bit extraction", tally_table_lookup, chunk_table_folds},
    {"the lean tally scan's table by bit extraction", lean_table_lookup, chunk_table_folds},
};

struct TemperatureTablesTest : ::testing::Test {
    void SetUp() override {
        scan_temperatures_make();
        chunk_temperatures_make();
        tally_temperatures_make();
    }
};

// The 8 bytes that end at the byte after the text, as a kernel reads them
// after a name and ";".
static u64 temperature_test_line8(const std::string &before, const std::string &text, char after) {
    std::string line = before + text + after;
    u64 line8;
    memcpy(&line8, line.data() + line.size() - 8, 8);
    return line8;
}

static StringSlice temperature_test_slice(const std::string &text) {
    return {(const u8 *)text.data(), (u32)text.size()};
}

TEST_F(TemperatureTablesTest, EveryCommonFormIsFoundWithWhatItsOwnerFolds) {
    std::vector<std::string> texts = temperature_common_form_texts();
    EXPECT_EQ(texts.size(), 2200u);
    for (const TemperatureTableCase &table : TEMPERATURE_TABLES) {
        SCOPED_TRACE(table.name);
        for (const std::string &text : texts) {
            SCOPED_TRACE(text);
            TemperatureEntry found = {};
            ASSERT_TRUE(table.lookup(temperature_test_line8("station;", text, '\n'), (s64)text.size(), &found));
            EXPECT_TRUE(table.folds(&found, temperature_parts(temperature_test_slice(text))));
            // Not followed by its line feed, the text is not found.
            for (char after : {'\r', ';', '0', '7', '\0'}) {
                EXPECT_FALSE(table.lookup(temperature_test_line8("station;", text, after), (s64)text.size(), &found))
                    << "then " << (int)after;
            }
        }
    }
}

TEST_F(TemperatureTablesTest, NoOtherTextIsInTheTable) {
    // Every text of up to 6 bytes over bytes that the forms use and a few that
    // they do not: ":" and "/" lie next to the digits, "." and "-" next to
    // each other.
    std::vector<std::string> texts = temperature_texts_over("019-.;x\r:/", 6);
    for (const TemperatureTableCase &table : TEMPERATURE_TABLES) {
        SCOPED_TRACE(table.name);
        u32 accepted = 0;
        for (const std::string &text : texts) {
            TemperatureEntry found;
            bool in_table = table.lookup(temperature_test_line8("station;", text, '\n'), (s64)text.size(), &found);
            EXPECT_EQ(in_table, temperature_text_is_common_form(text)) << text;
            accepted += in_table;
        }
        // Over "0", "1" and "9": 3 × 3 × (1 + 3) × 2 signs.
        EXPECT_EQ(accepted, 72u);
    }
}

TEST_F(TemperatureTablesTest, OnlyTheTextsOwnLengthFindsIt) {
    // The kernels pass every length from -65 to 63, wrapped round when the ";"
    // lies after the line feed; the bytes before the text are ";" or digits.
    for (const TemperatureTableCase &table : TEMPERATURE_TABLES) {
        SCOPED_TRACE(table.name);
        for (const std::string &text : temperature_common_form_texts()) {
            for (const char *before : {"station;", "12;4;-5;"}) {
                u64 line8 = temperature_test_line8(before, text, '\n');
                for (s64 length = -65; length <= 63; length += 1) {
                    TemperatureEntry found;
                    ASSERT_EQ(table.lookup(line8, length, &found), length == (s64)text.size())
                        << before << text << " at length " << length;
                }
            }
        }
    }
}
