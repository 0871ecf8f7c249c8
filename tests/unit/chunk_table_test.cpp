// The chunk table's bounds: the kernels fold a piece's lines out of file
// order, so a station's minimum and maximum must be those of the first lines
// that hold them, whichever line the kernel folds first, where the reading's
// text or the table's order asks for it.
#include <gtest/gtest.h>

#include <string>

#include "attempts/chunks/chunk_table.h"
#include "platform/platform.h"

TEST(ChunkTable, EqualExtremesKeepTheFirstLineInWhateverOrderTheyFold) {
    Arena *arena = arena_create(1ull << 30, 1ull << 16, 32);
    struct Case {
        bool zero;            // the minimum is 0.0, whose text decides
        bool any_fold_order;  // made so after the name's first line
    };
    for (Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.zero ? "a zero minimum" : "no zero") +
                     (c.any_fold_order ? ", a table of any fold order" : ""));
        // Lines at 0, 6, 12 and 18, folded 12, 18, 0, 6: each extreme is met
        // again, by an earlier line, after the station holds it.
        std::string text = c.zero ? "b;7.0\nb;0.0\nb;7.0\nb;0.0\n" : "b;7.0\nb;2.0\nb;7.0\nb;2.0\n";
        const u8 *view = (const u8 *)text.data();
        s64 low = c.zero ? 0 : 20;
        ChunkTable table = chunk_table_create(arena, CHUNK_TABLE_EVERY_NAME);
        chunk_table_clear(&table);
        ASSERT_TRUE(chunk_table_add(&table, {view + 12, 1}, 70, 7.0, 12, true));
        ASSERT_EQ(table.station_count, 1u);
        if (c.any_fold_order) chunk_table_allow_any_fold_order(&table);
        u32 slot_number = table.occupied[0];
        ChunkSlot *slot = &table.slots[slot_number];
        chunk_fold(&table, slot, chunk_reading(low), view, view + 18, 1);
        chunk_fold(&table, slot, chunk_reading(70), view, view + 0, 1);
        chunk_fold(&table, slot, chunk_reading(low), view, view + 6, 1);
        const ChunkStation *station = &table.stations[slot_number];
        EXPECT_EQ(station->min_tenths, low);
        EXPECT_EQ(station->min_position, 6u);
        EXPECT_EQ(station->max_tenths, 70);
        // Otherwise equal maxima of 7.0 need not reach the rare path: the
        // tally kernel folds in one order only.
        if (c.any_fold_order) EXPECT_EQ(station->max_position, 0u);
    }
    platform_memory_release(arena, arena->reserved);
}
