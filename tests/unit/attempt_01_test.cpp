// Attempt 01's parts: the temperature parser, the name hash, and the scan over a
// byte range that ends right before an inaccessible page.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "attempts/attempt_01/attempt_01.h"
#include "platform/platform.h"

struct TemperatureCase {
    const char *text;
    f64 expected;
};

TEST(ParseTemperature, Table) {
    // Expected values follow the parser's rule: integer part + tenths × 0.1.
    const TemperatureCase cases[] = {
        {"1.0", 1.0},
        {"0.0", 0.0},
        {"12.3", 12.0 + 3 * 0.1},
        {"-12.3", -(12.0 + 3 * 0.1)},
        {"35.5", 35.5},
        {"-19.4", -(19.0 + 4 * 0.1)},
        {"99.9", 99.0 + 9 * 0.1},
        // No ".": 0.0, whatever the digits or the sign.
        {"12", 0.0},
        {"-", 0.0},
        {"", 0.0},
        {"-7", 0.0},
        // The second decimal is ignored, not rounded.
        {"12.34", 12.0 + 3 * 0.1},
        {"12.99", 12.0 + 9 * 0.1},
        // Other bytes are skipped, a later ";" included.
        {"1x2.5", 12.5},
        {"1;2.5", 12.5},
        {" 4.5", 4.5},
        {"+4.5", 4.5},
        {"4.5\r", 4.5},
        // Only a leading "-" counts.
        {"4-.5", 4.5},
        {"--4.5", -4.5},
        // The integer wraps modulo 2^32.
        {"4294967296.5", 0.5},
        {"4294967301.0", 5.0},
        // The tenths byte is taken unchecked: "a" is 49 tenths.
        {"1.a", 1.0 + 49 * 0.1},
        // A final "." takes the line feed after the text as its tenths byte:
        // (10 - 48) as an unsigned byte is 218.
        {"12.", 12.0 + 218 * 0.1},
        // Nothing after the tenths digit is looked at.
        {"1.29999", 1.0 + 2 * 0.1},
        {"-0.0", -0.0},
        // Bit for bit, with integer part 0: the tenths times 0.1, which is not
        // always the nearest double to the decimal (3 / 10 would give
        // 0x1.3333333333333p-2 here).
        {"0.3", 0x1.3333333333334p-2},
        {"-0.3", -0x1.3333333333334p-2},
        {"0.6", 0x1.3333333333334p-1},
        {"0.7", 0x1.6666666666667p-1},
        {"0.1", 0x1.999999999999ap-4},
        {"0.9", 0x1.ccccccccccccdp-1},
    };
    for (const TemperatureCase &test_case : cases) {
        SCOPED_TRACE(test_case.text);
        // In the scan a line feed always follows the text.
        std::string bytes = std::string(test_case.text) + "\n";
        f64 value = parse_temperature({(const u8 *)bytes.data(), (u32)(bytes.size() - 1)});
        EXPECT_EQ(value, test_case.expected);
        EXPECT_EQ(signbit(value), signbit(test_case.expected));
    }
}

struct HashCase {
    const char *name;
    u32 expected;
};

TEST(HashStationName, Table) {
    // 5381, then × 33 + byte per byte, modulo 2^32.
    const HashCase cases[] = {
        {"", 5381},
        {"a", 5381 * 33 + 97},
        {"Ab", (5381 * 33 + 65) * 33 + 98},
        {"BA", (5381 * 33 + 66) * 33 + 65},
        {"Abha", 2088919761u},
        {"Ab\xc3\xa9" "ch\xc3\xa9", 3275609739u},  // UTF-8 bytes above 127 count unsigned
        {"Las Palmas de Gran Canaria", 1676196355u},
        {"\xff\xff\xff\xff\xff\xff\xff\xff", 3824348797u},
    };
    for (const HashCase &test_case : cases) {
        SCOPED_TRACE(test_case.name);
        // Bytes after the slice must not count.
        std::string bytes = std::string(test_case.name) + "junk";
        EXPECT_EQ(hash_station_name({(const u8 *)bytes.data(), (u32)(bytes.size() - 4)}), test_case.expected);
    }
}

// Bytes placed so that the byte after the last one is in a page that faults:
// the page after them is reserved but never committed.
struct GuardedBytes {
    u8 *pages = nullptr;
    u64 page = platform_page_size();
    u64 span = 0;

    explicit GuardedBytes(const std::string &bytes) {
        u64 data_pages = (bytes.size() + page - 1) / page;
        if (data_pages == 0) data_pages = 1;
        span = (data_pages + 1) * page;
        pages = (u8 *)platform_memory_reserve(span);
        if (!pages || !platform_memory_commit(pages, data_pages * page)) {
            ADD_FAILURE() << "cannot reserve the guarded pages";
            return;
        }
        std::copy(bytes.begin(), bytes.end(), pages + data_pages * page - bytes.size());
    }
    ~GuardedBytes() {
        if (pages) platform_memory_release(pages, span);
    }
    const u8 *view(u64 size) const { return pages + (span - page) - size; }
};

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
    GuardedBytes guarded(bytes);
    MappedFile file = {};
    file.view = guarded.view(bytes.size());
    file.size = bytes.size();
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
