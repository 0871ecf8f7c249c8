// Attempt 03's temperature table against temperature_parts: every text of the
// forms it holds, and every short text over the bytes that those forms use and
// a few that they do not, looked up as the kernels look them up.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "attempts/chunk_temperatures.h"
#include "attempts/line_rules.h"

// "-" optional, one or two digits, ".", one digit.
static bool temperature_text_is_common_form(const std::string &text) {
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') i += 1, digits += 1;
    return digits >= 1 && digits <= 2 && i + 2 == text.size() && text[i] == '.' && text[i + 1] >= '0' &&
           text[i + 1] <= '9';
}

// The text after a name and ";", the 8 bytes ending at `end` (its line feed or
// whatever byte follows it) as the kernels read them.
static const ChunkTemperature *chunk_temperature_of_line(const std::string &text, char end, u64 *key) {
    std::string line = "station;" + text + end;
    u64 word;
    memcpy(&word, line.data() + line.size() - 8, 8);
    *key = word & chunk_temperature_key_masks[text.size() & 63];
    const ChunkTemperature *entry = chunk_temperature_entry(chunk_temperature_table(), *key);
    return entry->key == *key ? entry : nullptr;
}

TEST(ChunkTemperatures, EveryCommonFormHasItsTenths) {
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
                    u64 key;
                    const ChunkTemperature *entry = chunk_temperature_of_line(text, '\n', &key);
                    ASSERT_NE(entry, nullptr);
                    TemperatureParts parts = temperature_parts({(const u8 *)text.data(), (u32)text.size()});
                    EXPECT_EQ(entry->reading, chunk_reading(temperature_tenths(parts)));
                    // Not followed by its line feed, the text is not found.
                    EXPECT_EQ(chunk_temperature_of_line(text, '7', &key), nullptr);
                    forms += 1;
                }
            }
        }
    }
    EXPECT_EQ(forms, 2200u);
}

TEST(ChunkTemperatures, NoOtherTextIsInTheTable) {
    // Every text of up to 6 bytes over these bytes: ":" and "/" lie next to
    // the digits, "." and "-" next to each other.
    static const char alphabet[] = "019-.;x:/";
    const u32 letters = sizeof(alphabet) - 1;
    u32 found = 0;
    for (u32 length = 0; length <= 6; length += 1) {
        u32 combinations = 1;
        for (u32 i = 0; i < length; i += 1) combinations *= letters;
        for (u32 combination = 0; combination < combinations; combination += 1) {
            std::string text;
            for (u32 i = 0, rest = combination; i < length; i += 1, rest /= letters) text += alphabet[rest % letters];
            u64 key;
            bool in_table = chunk_temperature_of_line(text, '\n', &key) != nullptr;
            EXPECT_EQ(in_table, temperature_text_is_common_form(text)) << text;
            found += in_table;
        }
    }
    // Over "0", "1" and "9": 3 × 3 × (1 + 3) × 2 signs.
    EXPECT_EQ(found, 72u);
}
