// The station table: the name hash, probing ranges, claiming, folding,
// collisions, wrap-round, a full table and the empty name.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "attempts/frame/station_map.h"
#include "platform/platform.h"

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

struct StationMapTest : ::testing::Test {
    Arena *arena = arena_create(1ull << 30, 8192, 32);
    StationMap map = station_map_create(arena);
    std::deque<std::string> names;  // the bytes that slices point into; never moved

    void TearDown() override { platform_memory_release(arena, arena->reserved); }

    StringSlice slice(const std::string &text) {
        names.push_back(text);
        return {(const u8 *)names.back().data(), (u32)names.back().size()};
    }

    // Both probe calls, as the attempt makes them.
    StationStats *upsert(StringSlice name, f64 value) {
        u32 hash = hash_station_name(name);
        u32 home = hash & 511;
        StationStats *stats = station_map_upsert(&map, home, 512, &name, hash, value);
        if (!stats) stats = station_map_upsert(&map, 0, home, &name, hash, value);
        return stats;
    }

    u32 slot_of(const StationStats *stats) { return (u32)(stats - map.slots); }
};

TEST_F(StationMapTest, StartsZeroFilledEvenOverUsedMemory) {
    u64 position = arena_position(arena);
    u64 size = sizeof(StationStats) * 512;
    u8 *dirty = (u8 *)arena_push(arena, size);
    for (u64 i = 0; i < size; i += 1) dirty[i] = 0xAB;
    arena_pop_to(arena, position);
    StationMap fresh = station_map_create(arena);
    EXPECT_EQ((void *)fresh.slots, (void *)dirty);
    EXPECT_EQ(fresh.capacity, 512u);
    u64 nonzero = 0;
    for (u64 i = 0; i < size; i += 1) nonzero += dirty[i] != 0;
    EXPECT_EQ(nonzero, 0u);
}

TEST_F(StationMapTest, EmptyRangeReturnsNullAndTouchesNothing) {
    StringSlice name = slice("gt");  // home slot 0
    u32 hash = hash_station_name(name);
    EXPECT_EQ(hash & 511, 0u);
    EXPECT_EQ(station_map_upsert(&map, 0, 0, &name, hash, 1.0), nullptr);
    EXPECT_EQ(station_map_upsert(&map, 7, 3, &name, hash, 1.0), nullptr);
    for (u32 i = 0; i < 512; i += 1) EXPECT_EQ(map.slots[i].name.count, 0u);
}

TEST_F(StationMapTest, FirstAndRepeatedReadings) {
    StringSlice name = slice("b");  // home slot 7
    StationStats *first = upsert(name, 2.5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(slot_of(first), 7u);
    EXPECT_EQ(first->count, 1u);
    EXPECT_EQ(first->sum, 2.5);
    EXPECT_EQ(first->min, 2.5);
    EXPECT_EQ(first->max, 2.5);
    EXPECT_EQ(first->hash, hash_station_name(name));
    // Another slice with the same bytes finds the same record.
    EXPECT_EQ(upsert(slice("b"), 2.5), first);
    EXPECT_EQ(first->count, 2u);
    EXPECT_EQ(first->sum, 5.0);
    EXPECT_EQ(first->min, 2.5);
    EXPECT_EQ(first->max, 2.5);
    upsert(slice("b"), -1.0);
    upsert(slice("b"), 9.5);
    EXPECT_EQ(first->count, 4u);
    EXPECT_EQ(first->sum, 5.0 + -1.0 + 9.5);
    EXPECT_EQ(first->min, -1.0);
    EXPECT_EQ(first->max, 9.5);
    // The record keeps the first slice, not a copy.
    EXPECT_EQ(first->name.bytes, name.bytes);
}

TEST_F(StationMapTest, FullHashCollisionPassesTheOccupiedSlot) {
    // 33 × 'A' + 'b' = 33 × 'B' + 'A': the same hash, the same length.
    StringSlice ab = slice("Ab");
    StringSlice ba = slice("BA");
    ASSERT_EQ(hash_station_name(ab), hash_station_name(ba));
    StationStats *first = upsert(ab, 1.0);
    StationStats *second = upsert(ba, 2.0);
    EXPECT_EQ(slot_of(first), 264u);
    EXPECT_EQ(slot_of(second), 265u);
    EXPECT_EQ(upsert(slice("BA"), 4.0), second);
    EXPECT_EQ(upsert(slice("Ab"), 3.0), first);
    EXPECT_EQ(first->sum, 4.0);
    EXPECT_EQ(second->sum, 6.0);
}

TEST_F(StationMapTest, NamesAreBytesOfExactLength) {
    StationStats *bo = upsert(slice("Bo"), 1.0);
    StationStats *bonn = upsert(slice("Bonn"), 2.0);
    StationStats *upper = upsert(slice("BO"), 3.0);
    EXPECT_NE(bo, bonn);
    EXPECT_NE(bo, upper);
    EXPECT_EQ(bo->count, 1u);
    // Equal hash and length but different bytes: same home slot, next slot.
    StationStats *twin = upsert(slice("BA"), 5.0);
    StationStats *other = upsert(slice("Ab"), 6.0);
    EXPECT_EQ(slot_of(other), slot_of(twin) + 1);
}

TEST_F(StationMapTest, EqualHashAndAPrefixAreTwoStations) {
    // Both hash to 5862198; only the length tells the prefix from the longer
    // name, whose first bytes it matches.
    StringSlice longer = slice("Bowupztutux");
    StringSlice prefix = slice("Bo");
    ASSERT_EQ(hash_station_name(longer), hash_station_name(prefix));
    StationStats *first = upsert(longer, 1.0);
    StationStats *second = upsert(prefix, 2.0);
    EXPECT_EQ(slot_of(first), 310u);
    EXPECT_EQ(slot_of(second), 311u);
    EXPECT_EQ(first->count, 1u);
    EXPECT_EQ(second->name.count, 2u);
}

TEST_F(StationMapTest, HomeSlot511WrapsToSlotZero) {
    StationStats *gs = upsert(slice("gs"), 1.0);
    StationStats *wc = upsert(slice("wc"), 2.0);
    StationStats *aml = upsert(slice("aml"), 3.0);
    EXPECT_EQ(slot_of(gs), 511u);
    EXPECT_EQ(slot_of(wc), 0u);
    EXPECT_EQ(slot_of(aml), 1u);
    // Slot 0's own name now passes slots 0 and 1.
    EXPECT_EQ(slot_of(upsert(slice("gt"), 4.0)), 2u);
    EXPECT_EQ(upsert(slice("wc"), 5.0), wc);
    EXPECT_EQ(wc->count, 2u);
}

TEST_F(StationMapTest, The513thNameIsDropped) {
    for (u32 i = 0; i < 512; i += 1) ASSERT_NE(upsert(slice("station " + std::to_string(i)), 1.0), nullptr);
    for (u32 i = 0; i < 512; i += 1) ASSERT_EQ(map.slots[i].count, 1u);
    StringSlice extra = slice("station 512");
    u32 hash = hash_station_name(extra);
    EXPECT_EQ(station_map_upsert(&map, hash & 511, 512, &extra, hash, 7.0), nullptr);
    EXPECT_EQ(station_map_upsert(&map, 0, hash & 511, &extra, hash, 7.0), nullptr);
    for (u32 i = 0; i < 512; i += 1) {
        EXPECT_EQ(map.slots[i].count, 1u);
        EXPECT_EQ(map.slots[i].sum, 1.0);
    }
    // Known names still fold in.
    StationStats *known = upsert(slice("station 17"), 3.0);
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(known->count, 2u);
}

TEST_F(StationMapTest, EmptyNameLeavesItsSlotFree) {
    StringSlice empty = slice("");
    EXPECT_EQ(hash_station_name(empty) & 511, 261u);
    StationStats *claimed = upsert(empty, 9.0);
    ASSERT_NE(claimed, nullptr);
    EXPECT_EQ(slot_of(claimed), 261u);
    EXPECT_EQ(claimed->name.count, 0u);
    // A second reading claims the slot afresh instead of folding into it.
    EXPECT_EQ(upsert(slice(""), 5.0), claimed);
    EXPECT_EQ(claimed->count, 1u);
    EXPECT_EQ(claimed->sum, 5.0);
    // "oq" has home slot 261 too and takes the slot over whole.
    StationStats *oq = upsert(slice("oq"), 2.0);
    EXPECT_EQ(oq, claimed);
    EXPECT_EQ(oq->count, 1u);
    EXPECT_EQ(oq->sum, 2.0);
    EXPECT_EQ(oq->name.count, 2u);
    // With the slot occupied, the empty name goes on to the next free one.
    EXPECT_EQ(slot_of(upsert(slice(""), 1.0)), 262u);
    EXPECT_EQ(map.slots[262].name.count, 0u);
    EXPECT_EQ(oq->count, 1u);
}
