// The in-order scan's station table: names that share their key or their home
// slot stay apart, and the first 512 names are kept, never the empty one.
#include <gtest/gtest.h>

#include <string>

#include "attempts/scan/station_index.h"
#include "platform/platform.h"

struct StationIndexTest : ::testing::Test {
    Arena *arena = arena_create(1ull << 28, 8192, 32);
    StationIndex *index = station_index_create(arena);
    void TearDown() override { platform_memory_release(arena, arena->reserved); }
};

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
