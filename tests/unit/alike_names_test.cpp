// Names alike in their first 8 bytes and their length have one home slot in
// the fast attempts' tables, and names alike in their first 32 bytes one key
// too. Each takes a probe sequence of its own after the home slot, so a name
// costs a few slots whatever the number of its like: were they queued in one
// run from the home slot, the n-th name would read n slots, and a name that
// is dropped or may not claim every slot of the run. The differential
// fixtures show that the results stay Attempt 01's; these count the slots.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "attempts/kernels/kernel_sets.h"
#include "differential_fixtures.h"
#include "platform/platform.h"

enum : u32 {
    // One more than a table of Attempt 03 holds, nearly eight times as many
    // as Attempt 02's keeps.
    ALIKE_NAMES = CHUNK_TABLE_NAME_LIMIT + 1,
    // Of the linear probing of tables at most half full: a look-up reads 2.5
    // slots on average, and the longest run of a few thousand names in such
    // a table stays within a few dozen slots.
    ALIKE_MEAN_PROBES_LIMIT = 4,
    ALIKE_PROBES_LIMIT = 64,
};

// The i-th name: "Alike___" and four digits, and for every eighth also one of
// 32 "L" and four digits, alike in all of its key.
static std::vector<std::string> alike_names() {
    std::vector<std::string> names;
    for (u32 i = 0; i < ALIKE_NAMES; i += 1) {
        char digits[8];
        snprintf(digits, sizeof(digits), "%04u", i);
        names.push_back(std::string("Alike___") + digits);
        if (i % 8 == 0) names.push_back(std::string(32, 'L') + digits);
    }
    return names;
}

static StringSlice alike_slice(const std::string &name) { return {(const u8 *)name.data(), (u32)name.size()}; }

struct AlikeNamesTest : ::testing::Test {
    Arena *arena = arena_create(1ull << 30, 1ull << 16, 32);
    std::vector<std::string> names = alike_names();
    void TearDown() override { platform_memory_release(arena, arena->reserved); }

    // Every name read twice in file order: the first time it is claimed or
    // dropped, the second it is found or dropped again.
    std::string file() const {
        std::string lines;
        for (u32 round = 0; round < 2; round += 1) {
            for (u32 i = 0; i < names.size(); i += 1) lines += names[i] + ";" + std::to_string(i % 90) + ".5\n";
        }
        return lines;
    }
};

// What each add read: the most slots of one, and the mean.
struct AlikeProbes {
    u64 most;
    double mean;
};

// Every name added in order twice, `add` being told the round.
template <typename Add>
static AlikeProbes alike_probes_of_adds(const std::vector<std::string> &names, const u64 *probes, Add add) {
    AlikeProbes result = {0, 0};
    u64 first = *probes;
    u64 adds = 0;
    for (u32 round = 0; round < 2; round += 1) {
        for (const std::string &name : names) {
            u64 before = *probes;
            add(alike_slice(name), round);
            if (*probes - before > result.most) result.most = *probes - before;
            adds += 1;
        }
    }
    result.mean = (double)(*probes - first) / (double)adds;
    return result;
}

TEST_F(AlikeNamesTest, StationIndexReadsFewSlotsPerName) {
    StationIndex *index = station_index_create(arena);
    AlikeProbes probes = alike_probes_of_adds(names, &index->probes, [&](StringSlice name, u32) {
        station_index_add_name(index, name, 1.0);
    });
    EXPECT_LE(probes.most, (u64)ALIKE_PROBES_LIMIT);
    EXPECT_LE(probes.mean, (double)ALIKE_MEAN_PROBES_LIMIT);
    // The first 512 names, each read twice; the others dropped.
    ASSERT_EQ(index->station_count, STATION_MAP_CAPACITY);
    for (u32 i = 0; i < STATION_MAP_CAPACITY; i += 1) {
        u32 slot = index->first_seen[i];
        EXPECT_EQ(std::string((const char *)index->names[slot].bytes, index->names[slot].count), names[i]);
        EXPECT_EQ(index->slots[slot].count, 2.0);
    }
}

TEST_F(AlikeNamesTest, ChunkTableReadsFewSlotsPerName) {
    ChunkTable table = chunk_table_create(arena, CHUNK_TABLE_EVERY_NAME);
    chunk_table_clear(&table);
    // Claiming, until the table is full, and then as the second cursor reads:
    // the names past the limit are new, and may not claim.
    u32 refused = 0;
    AlikeProbes probes = alike_probes_of_adds(names, &table.probes, [&](StringSlice name, u32 round) {
        refused += !chunk_table_add(&table, name, 15, 1.5, 0, round == 0);
    });
    EXPECT_LE(probes.most, (u64)ALIKE_PROBES_LIMIT);
    EXPECT_LE(probes.mean, (double)ALIKE_MEAN_PROBES_LIMIT);
    ASSERT_EQ(table.station_count, CHUNK_TABLE_NAME_LIMIT);
    EXPECT_EQ(table.overflowed, 1u);
    EXPECT_EQ(refused, names.size() - CHUNK_TABLE_NAME_LIMIT);
    for (u32 i = 0; i < table.station_count; i += 1) {
        const ChunkStation *station = &table.stations[table.occupied[i]];
        EXPECT_EQ(std::string((const char *)station->name.bytes, station->name.count), names[i]);
        EXPECT_EQ(station->count, 2u);
    }
}

// The same through every kernel, which sends each line of a name not in its
// home slot to the table's add: a look-up or more per line, a few slots each.
TEST_F(AlikeNamesTest, KernelsReadFewSlotsPerLine) {
    std::string input = file();
    const u8 *view = (const u8 *)input.data();
    u64 lines = 2 * names.size();
    for (u32 level = 0; level < KERNEL_LEVEL_COUNT; level += 1) {
        if (!kernel_level_supported(level)) continue;
        SCOPED_TRACE(KERNEL_LEVELS[level].name);
        ArenaScratch scratch = arena_scratch_begin(arena);
        StationIndex *index = station_index_create(arena);
        EXPECT_EQ(KERNEL_SETS[level]->scan(index, view, input.size(), 0, input.size()), input.size());
        EXPECT_EQ(index->station_count, STATION_MAP_CAPACITY);
        EXPECT_LE(index->probes, ALIKE_MEAN_PROBES_LIMIT * lines);
        ChunkTable table = chunk_table_create(arena, CHUNK_TABLE_EVERY_NAME);
        chunk_table_clear(&table);
        KERNEL_SETS[level]->chunk(&table, view, input.size(), 0, input.size());
        EXPECT_EQ(table.overflowed, 1u);
        EXPECT_LE(table.probes, ALIKE_MEAN_PROBES_LIMIT * lines);
        arena_scratch_end(scratch);
    }
}

// Names alike in their key, their length and their second slot: a search
// finds them, as it would for a file made to queue every look-up behind all
// of them. Past the second slot's run each takes a scattered way from the
// table's seed, so that a look-up reads a few slots more than that run
// whatever the number of such names, for every seed, and the tables keep the
// same names with the same readings whatever the seed.
enum : u32 {
    CHAINED_NAMES = 40,
    // Queued in one run, the n-th name would read n slots: 20 on average.
    CHAINED_PROBES_LIMIT = 16,
    CHAINED_MEAN_PROBES_LIMIT = 8,
};
static const u64 CHAINED_SEEDS[] = {0, 1, 0x8000000000000000ull, ~0ull, 0x243F6A8885A308D3ull};

TEST_F(AlikeNamesTest, NamesOfOneSecondSlotReadFewSlotsForEverySeed) {
    std::vector<std::string> chained = fixture_chained_names(CHAINED_NAMES);
    for (u64 seed : CHAINED_SEEDS) {
        SCOPED_TRACE(seed);
        ArenaScratch scratch = arena_scratch_begin(arena);
        StationIndex *index = station_index_create(arena);
        index->seed = seed;
        AlikeProbes probes = alike_probes_of_adds(chained, &index->probes, [&](StringSlice name, u32) {
            station_index_add_name(index, name, 1.0);
        });
        EXPECT_LE(probes.most, (u64)CHAINED_PROBES_LIMIT);
        EXPECT_LE(probes.mean, (double)CHAINED_MEAN_PROBES_LIMIT);
        ASSERT_EQ(index->station_count, CHAINED_NAMES);
        for (u32 i = 0; i < CHAINED_NAMES; i += 1) {
            u32 slot = index->first_seen[i];
            EXPECT_EQ(std::string((const char *)index->names[slot].bytes, index->names[slot].count), chained[i]);
            EXPECT_EQ(index->slots[slot].count, 2.0);
        }

        ChunkTable table = chunk_table_create(arena, CHUNK_TABLE_EVERY_NAME);
        chunk_table_clear(&table);
        table.seed = seed;
        probes = alike_probes_of_adds(chained, &table.probes, [&](StringSlice name, u32 round) {
            EXPECT_TRUE(chunk_table_add(&table, name, 15, 1.5, round, true));
        });
        EXPECT_LE(probes.most, (u64)CHAINED_PROBES_LIMIT);
        EXPECT_LE(probes.mean, (double)CHAINED_MEAN_PROBES_LIMIT);
        ASSERT_EQ(table.station_count, CHAINED_NAMES);
        for (u32 i = 0; i < CHAINED_NAMES; i += 1) {
            const ChunkStation *station = &table.stations[table.occupied[i]];
            EXPECT_EQ(std::string((const char *)station->name.bytes, station->name.count), chained[i]);
            EXPECT_EQ(station->count, 2u);
        }
        arena_scratch_end(scratch);
    }
}

// The scattered way meets every slot of the table once before it meets any
// again, so that a look-up finds a free slot in a table at most half full
// whatever the seed gives.
TEST(StationKeyProbe, TheScatteredWayMeetsEverySlotOnce) {
    std::vector<std::string> chained = fixture_chained_names(2);
    for (u64 seed : CHAINED_SEEDS) {
        for (const std::string &name : chained) {
            SCOPED_TRACE(seed);
            StringSlice slice = alike_slice(name);
            u8 key[STATION_KEY_BYTES];
            StationKeyProbe probe = station_key_probe_at_home(station_key_of(slice, key));
            while (probe.read < 1 + STATION_KEY_SECOND_RUN) station_key_probe_next(&probe, key, slice, seed);
            std::vector<bool> met(STATION_KEY_HOMES, false);
            u32 distinct = 0;
            for (u32 step = 0; step < STATION_KEY_HOMES; step += 1) {
                distinct += !met[probe.slot];
                met[probe.slot] = true;
                station_key_probe_next(&probe, key, slice, seed);
            }
            EXPECT_EQ(distinct, (u32)STATION_KEY_HOMES);
        }
    }
}

// The seed differs from table to table, so that a file cannot be made in
// advance for the slots it gives.
TEST_F(AlikeNamesTest, EachTableHasASeedOfItsOwn) {
    StationIndex *first = station_index_create(arena);
    StationIndex *second = station_index_create(arena);
    EXPECT_NE(first->seed, second->seed);
    ChunkTable one = chunk_table_create(arena, CHUNK_TABLE_EVERY_NAME);
    ChunkTable other = chunk_table_create(arena, CHUNK_TABLE_EVERY_NAME);
    EXPECT_NE(one.seed, other.seed);
}

// Names of one key are told apart word by word past the key, the last word
// ending where the names end: a difference in any byte past the key, or in
// the length, parts them, and an equal copy elsewhere in memory is the same.
TEST(StationKeyNames, PastTheKeyEveryByteAndTheLengthCount) {
    for (u32 length : {32u, 33u, 39u, 40u, 41u, 47u, 48u, 100u}) {
        SCOPED_TRACE(length);
        std::string name(length, 'k');
        for (u32 i = 0; i < length; i += 1) name[i] = (char)('a' + i % 26);
        u8 key[STATION_KEY_BYTES];
        station_key_of(alike_slice(name), key);
        std::string copy = name;
        EXPECT_TRUE(station_key_names_equal(key, alike_slice(copy), key, alike_slice(name)));
        for (u32 at = STATION_KEY_BYTES; at < length; at += 1) {
            std::string other = name;
            other[at] = (char)(other[at] ^ 0x20);
            EXPECT_FALSE(station_key_names_equal(key, alike_slice(other), key, alike_slice(name))) << at;
        }
        std::string longer = name + name.substr(length - 1);
        EXPECT_FALSE(station_key_names_equal(key, alike_slice(longer), key, alike_slice(name)));
        EXPECT_FALSE(station_key_names_equal(key, alike_slice(name), key, alike_slice(longer)));
    }
}
