// The chunk table's bounds: the kernels fold a piece's lines out of file
// order, so of equal readings whose texts differ (0.0 and -0.0) the first
// line must keep the minimum, whichever line the kernel folds first.
#include <gtest/gtest.h>

#include <string>

#include "attempts/chunks/chunk_table.h"
#include "platform/platform.h"

TEST(ChunkTable, AZeroMinimumKeepsTheFirstLineInWhateverOrderItFolds) {
    Arena *arena = arena_create(1ull << 30, 1ull << 16, 32);
    // Lines at 0, 6, 12 and 18, folded 12, 18, 0, 6: the minimum is met
    // again, by an earlier line and the other zero's text, after the station
    // holds it.
    const std::string text = "b;7.0\nb;0.0\nb;7.0\nb;-0.0\n";
    const u8 *view = (const u8 *)text.data();
    ChunkTable table = chunk_table_create(arena, CHUNK_TABLE_EVERY_NAME);
    chunk_table_clear(&table);
    ASSERT_TRUE(chunk_table_add(&table, {view + 12, 1}, 70, 7.0, 12, true));
    ASSERT_EQ(table.station_count, 1u);
    u32 slot_number = table.occupied[0];
    ChunkSlot *slot = &table.slots[slot_number];
    chunk_fold(&table, slot, chunk_reading(0), view, view + 18, 1);
    chunk_fold(&table, slot, chunk_reading(70), view, view + 0, 1);
    chunk_fold(&table, slot, chunk_reading(0), view, view + 6, 1);
    const ChunkStation *station = &table.stations[slot_number];
    EXPECT_EQ(station->min_tenths, 0);
    EXPECT_EQ(station->min_position, 6u);
    EXPECT_FALSE(__builtin_signbit(station->min));
    EXPECT_EQ(station->max_tenths, 70);
    platform_memory_release(arena, arena->reserved);
}
