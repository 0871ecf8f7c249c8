// Attempt 03's temperature table against temperature_parts: every text of the
// forms it holds, and every short text over the bytes that those forms use and
// a few that they do not, looked up as the kernels look them up.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "attempts/attempt_03/chunk_temperatures.h"
#include "attempts/shared/line_rules.h"
#include "temperature_texts.h"

// The text after a name and ";", the 8 bytes ending at `end` (its line feed or
// whatever byte follows it) as the kernels read them.
static const ChunkTemperature *chunk_temperature_of_line(const std::string &text, char end, u64 *key) {
    std::string line = "station;" + text + end;
    u64 word;
    memcpy(&word, line.data() + line.size() - 8, 8);
    *key = word & temperature_line_key_mask(text.size());
    const ChunkTemperature *entry = chunk_temperature_entry(chunk_temperature_table(), *key);
    return entry->key == *key ? entry : nullptr;
}

TEST(ChunkTemperatures, EveryCommonFormHasItsTenths) {
    std::vector<std::string> texts = temperature_common_form_texts();
    EXPECT_EQ(texts.size(), 2200u);
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        u64 key;
        const ChunkTemperature *entry = chunk_temperature_of_line(text, '\n', &key);
        ASSERT_NE(entry, nullptr);
        TemperatureParts parts = temperature_parts({(const u8 *)text.data(), (u32)text.size()});
        EXPECT_EQ(entry->reading, chunk_reading(temperature_tenths(parts)));
        // Not followed by its line feed, the text is not found.
        EXPECT_EQ(chunk_temperature_of_line(text, '7', &key), nullptr);
    }
}

TEST(ChunkTemperatures, NoOtherTextIsInTheTable) {
    // Every text of up to 6 bytes over these bytes: ":" and "/" lie next to
    // the digits, "." and "-" next to each other.
    u32 found = 0;
    for (const std::string &text : temperature_texts_over("019-.;x:/", 6)) {
        u64 key;
        bool in_table = chunk_temperature_of_line(text, '\n', &key) != nullptr;
        EXPECT_EQ(in_table, temperature_text_is_common_form(text)) << text;
        found += in_table;
    }
    // Over "0", "1" and "9": 3 × 3 × (1 + 3) × 2 signs.
    EXPECT_EQ(found, 72u);
}
