// The station table: size, order, bytes of the names and their means.
#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>

#include "digest.h"
#include "generate/station_table.h"

static std::string station_name(u32 index) {
    return std::string((const char *)station_table[index].name.bytes, station_table[index].name.count);
}

TEST(StationTable, SizeAndByteTotals) {
    ASSERT_EQ(sizeof(station_table) / sizeof(station_table[0]), 413u);
    u32 total = 0;
    u32 shortest = 1000;
    u32 longest = 0;
    std::set<std::string> names;
    for (u32 i = 0; i < station_count; i += 1) {
        u32 count = station_table[i].name.count;
        total += count;
        shortest = count < shortest ? count : shortest;
        longest = count > longest ? count : longest;
        std::string name = station_name(i);
        SCOPED_TRACE(name);
        // The name is the first field of a ";"-separated line.
        EXPECT_EQ(name.find_first_of(";\n\r"), std::string::npos);
        EXPECT_EQ(name.find('\0'), std::string::npos);
        names.insert(name);
    }
    EXPECT_EQ(total, 3285u);
    EXPECT_EQ(shortest, 3u);
    EXPECT_EQ(longest, 26u);
    EXPECT_EQ(names.size(), 413u);
}

struct StationCase {
    u32 index;
    const char *name;  // UTF-8, letters outside ASCII spelled out as bytes
    u32 byte_count;
    f64 mean;
};

TEST(StationTable, EntriesByIndex) {
    const StationCase cases[] = {
        // The ends of the table and of the ranges of lengths and means.
        {0, "Abha", 4, 18.0},
        {1, "Abidjan", 7, 26.0},
        {24, "Assab", 5, 30.5},
        {30, "Baghdad", 7, 22.77},
        {135, "Gjoa Haven", 10, -14.4},
        {169, "Jos", 3, 22.8},
        {197, "Las Palmas de Gran Canaria", 26, 21.2},
        {304, "Portland {OR}", 13, 12.4},
        {326, "San Jose", 8, 16.4},
        {396, "Wau", 3, 27.8},
        {395, "Washington, D.C.", 16, 14.6},
        // Every name with letters outside ASCII, each a precomposed code point.
        {2, "Ab\xC3\xA9" "ch\xC3\xA9", 8, 29.4},
        {58, "Bouak\xC3\xA9", 7, 26.0},
        {81, "Chi\xC8\x99in\xC4\x83u", 10, 10.2},  // s with comma below, not cedilla
        {123, "Flores,  Pet\xC3\xA9n", 15, 26.4},  // two spaces after the comma
        {127, "Gab\xC3\xA8s", 6, 19.5},
        {163, "\xC4\xB0zmir", 6, 17.9},
        {206, "Lom\xC3\xA9", 5, 26.9},
        {221, "Mal\xC3\xA9", 5, 28.0},
        {265, "Ngaound\xC3\xA9r\xC3\xA9", 12, 22.0},
        {274, "Odienn\xC3\xA9", 8, 26.0},
        {313, "Reykjav\xC3\xADk", 10, 4.3},
        {327, "San Jos\xC3\xA9", 9, 22.6},
        {336, "S\xC3\xA9gou", 6, 28.0},
        {351, "Suwa\xC5\x82ki", 8, 7.2},
        {367, "Thi\xC3\xA8s", 6, 24.0},
        {377, "Troms\xC3\xB8", 7, 2.9},
        {382, "\xC3\x9Cr\xC3\xBCmqi", 8, 7.4},
        {402, "Wroc\xC5\x82" "aw", 8, 9.6},
        {406, "Yaound\xC3\xA9", 8, 23.8},
        {412, "Z\xC3\xBCrich", 7, 9.3},
    };
    for (const StationCase &test_case : cases) {
        SCOPED_TRACE(test_case.index);
        EXPECT_EQ(station_name(test_case.index), std::string(test_case.name));
        EXPECT_EQ(station_table[test_case.index].name.count, test_case.byte_count);
        EXPECT_EQ(station_table[test_case.index].mean, test_case.mean);
    }
}

TEST(StationTable, OnlyTheListedNamesLeaveAscii) {
    u32 non_ascii_names = 0;
    f64 lowest = 100.0;
    f64 highest = -100.0;
    for (u32 i = 0; i < station_count; i += 1) {
        const StringSlice name = station_table[i].name;
        bool outside = false;
        for (u32 j = 0; j < name.count; j += 1) outside = outside || name.bytes[j] >= 0x80;
        non_ascii_names += outside ? 1 : 0;
        lowest = station_table[i].mean < lowest ? station_table[i].mean : lowest;
        highest = station_table[i].mean > highest ? station_table[i].mean : highest;
    }
    EXPECT_EQ(non_ascii_names, 20u);
    EXPECT_EQ(lowest, -14.4);
    EXPECT_EQ(highest, 30.5);
}

// Every entry, against a digest (FNV-1a, 64 bits) of the published station
// list, computed once by a separate script from the list's own text: for each
// entry in order, the name's UTF-8 bytes, a NUL, and the eight bytes (little
// endian) of the 64-bit float nearest to the mean as written. A changed name,
// mean or order changes the digest.
TEST(StationTable, EveryEntryMatchesTheDigestOfTheList) {
    std::string bytes;
    for (u32 i = 0; i < station_count; i += 1) {
        bytes += station_name(i);
        bytes += '\0';
        char mean[sizeof(f64)];
        memcpy(mean, &station_table[i].mean, sizeof(mean));
        bytes.append(mean, sizeof(mean));
    }
    EXPECT_EQ(test_digest(bytes), 0x961471c2919620bbull);
}

TEST(StationTable, MeasurementsFileName) {
    ASSERT_EQ(measurements_file_name.count, 16u);
    EXPECT_EQ(memcmp(measurements_file_name.bytes, "measurements.txt", 16), 0);
    // Handed to the file-open call as a NUL-terminated name.
    EXPECT_EQ(measurements_file_name.bytes[16], 0);
}
