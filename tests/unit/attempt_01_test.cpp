// Attempt 01's scan over a byte range that ends right before an inaccessible
// page: the line rules as it applies them, whatever the range ends in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "attempts/attempt_01/attempt_01.h"
#include "differential.h"
#include "platform/platform.h"

struct Reading {
    std::string name;
    u64 count;
    f64 min;
    f64 max;
    f64 sum;
    bool operator==(const Reading &other) const {
        return name == other.name && count == other.count && min == other.min && max == other.max &&
               sum == other.sum;
    }
};

static std::ostream &operator<<(std::ostream &out, const Reading &reading) {
    return out << reading.name << " count " << reading.count << " min " << reading.min << " max " << reading.max
               << " sum " << reading.sum;
}

struct ScanCase {
    std::string bytes;
    std::vector<Reading> expected;  // sorted by name
};

static std::vector<Reading> scan_guarded(const std::string &bytes) {
    Arena *arena = arena_create(1ull << 24, 8192, 32);
    StationMap map = station_map_create(arena);
    GuardedBytes guarded((const u8 *)bytes.data(), bytes.size(), GUARD_AFTER);
    EXPECT_NE(guarded.bytes, nullptr) << "cannot reserve the guarded pages";
    MappedFile file = {};
    file.view = guarded.bytes;
    file.size = guarded.size;
    attempt_01_scan(&map, &file);
    std::vector<Reading> readings;
    for (u32 i = 0; i < map.capacity; i += 1) {
        const StationStats &slot = map.slots[i];
        if (slot.name.count == 0) continue;
        readings.push_back({std::string((const char *)slot.name.bytes, slot.name.count), slot.count, slot.min,
                            slot.max, slot.sum});
    }
    std::sort(readings.begin(), readings.end(),
              [](const Reading &a, const Reading &b) { return a.name < b.name; });
    platform_memory_release(arena, arena->reserved);
    return readings;
}

TEST(Attempt01Scan, LineRules) {
    const ScanCase cases[] = {
        {"a;1.0\n", {{"a", 1, 1.0, 1.0, 1.0}}},
        {"b;-1.5\nb;2.5\n", {{"b", 2, -1.5, 2.5, 1.0}}},
        // Incomplete last lines, however they end.
        {"a;1.0", {}},
        {"a;1.0\nb;", {{"a", 1, 1.0, 1.0, 1.0}}},
        {"a;1.0\nb;-", {{"a", 1, 1.0, 1.0, 1.0}}},
        {"a;1.0\nb;1.", {{"a", 1, 1.0, 1.0, 1.0}}},
        {"a;1.0\nb", {{"a", 1, 1.0, 1.0, 1.0}}},
        {"a", {}},
        {";", {}},
        {"\n", {}},
        // A line without ";" becomes the front of the next line's name.
        {"xyz\nb;2.0\n", {{"xyz\nb", 1, 2.0, 2.0, 2.0}}},
        // Later ";" belong to the temperature text.
        {"a;1;2.5\n", {{"a", 1, 12.5, 12.5, 12.5}}},
        {"a;12\n", {{"a", 1, 0.0, 0.0, 0.0}}},
        {"a;12.34\n", {{"a", 1, 12.0 + 3 * 0.1, 12.0 + 3 * 0.1, 12.0 + 3 * 0.1}}},
        {"a;1x2.5\n", {{"a", 1, 12.5, 12.5, 12.5}}},
        {"a;1.5\r\nb;-2.5\r\n", {{"a", 1, 1.5, 1.5, 1.5}, {"b", 1, -2.5, -2.5, -2.5}}},
        // The empty name never shows.
        {";5.0\na;1.0\n", {{"a", 1, 1.0, 1.0, 1.0}}},
        {"a;-\na;\n", {{"a", 2, 0.0, 0.0, 0.0}}},
        // A final "." takes the line feed as its tenths byte.
        {"a;12.\n", {{"a", 1, 12.0 + 218 * 0.1, 12.0 + 218 * 0.1, 12.0 + 218 * 0.1}}},
        {"Bo;1.0\nBonn;2.0\nbo;3.0\n",
         {{"Bo", 1, 1.0, 1.0, 1.0}, {"Bonn", 1, 2.0, 2.0, 2.0}, {"bo", 1, 3.0, 3.0, 3.0}}},
    };
    for (const ScanCase &test_case : cases) {
        SCOPED_TRACE(testing::PrintToString(test_case.bytes));
        EXPECT_EQ(scan_guarded(test_case.bytes), test_case.expected);
    }
}

// A page of lines: the last byte of the range is the last byte before the
// faulting page, whatever the range ends in.
TEST(Attempt01Scan, PageMultipleRanges) {
    u64 page = platform_page_size();
    const char *tails[] = {"", "s;2.0", "s;", "s;-", "s;1.", "s;1", "s", "s;2.0\r"};
    for (const char *tail_text : tails) {
        std::string tail = tail_text;
        SCOPED_TRACE(testing::PrintToString(tail));
        u64 fixed = 5 + tail.size();  // ";1.0\n" and the tail
        u64 lines = (page - fixed - 7) / 6;
        std::string first_name(page - fixed - 6 * lines, 'p');
        std::string bytes = first_name + ";1.0\n";
        for (u64 i = 0; i < lines; i += 1) bytes += "s;2.0\n";
        bytes += tail;
        ASSERT_EQ(bytes.size(), page);
        std::vector<Reading> readings = scan_guarded(bytes);
        const std::vector<Reading> expected = {{first_name, 1, 1.0, 1.0, 1.0},
                                               {"s", lines, 2.0, 2.0, 2.0 * (f64)lines}};
        EXPECT_EQ(readings, expected);
    }
}
