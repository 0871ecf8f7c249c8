// The arena on real reservations of the system: commits that follow the
// position, chained blocks, and pops that release them.
#include <gtest/gtest.h>

#include "memory/arena.h"
#include "platform/platform.h"

// Touches every byte, which faults unless the range is committed.
static void arena_test_fill(void *memory, u64 size, u8 value) {
    volatile u8 *bytes = (volatile u8 *)memory;
    for (u64 i = 0; i < size; i += 1) bytes[i] = value;
}

TEST(ArenaReservation, CommitFollowsThePositionPageByPage) {
    u64 page = platform_page_size();
    ASSERT_EQ(page & (page - 1), 0u);
    Arena *arena = arena_create(64 * page, 1, 32);
    EXPECT_EQ(arena->reserved, 64 * page);
    EXPECT_EQ(arena->committed, page);
    u8 *first = (u8 *)arena_push(arena, 5);
    EXPECT_EQ(first, (u8 *)arena + 96);
    u8 *second = (u8 *)arena_push(arena, 10);
    EXPECT_EQ(second, first + 32);
    // Ends two bytes into the fourth page: exactly four pages committed.
    u8 *large = (u8 *)arena_push(arena, 3 * page + 2 - 160);
    EXPECT_EQ(large, (u8 *)arena + 160);
    EXPECT_EQ(arena->committed, 4 * page);
    arena_test_fill(large, 3 * page + 2 - 160, 0xA5);
    // Up to the end of the reservation, and no further.
    u64 rest = 64 * page - ((arena_position(arena) + 31) & ~(u64)31);
    u8 *tail = (u8 *)arena_push(arena, rest);
    EXPECT_EQ(arena->committed, 64 * page);
    EXPECT_EQ(arena->current, arena);
    arena_test_fill(tail, rest, 0x5A);
    arena_pop_to(arena, 0);
    platform_memory_release(arena, arena->reserved);
}

TEST(ArenaReservation, ChainedBlocksAreReleasedAndMadeAgain) {
    u64 page = platform_page_size();
    Arena *arena = arena_create(16 * page, page, 32);
    u64 before = arena_position(arena);
    u8 *kept = (u8 *)arena_push(arena, 100);
    arena_test_fill(kept, 100, 7);
    u64 after_kept = arena_position(arena);

    // Larger than the whole reservation: a block of its own, committed in full.
    u64 size = 20 * page;
    u8 *big = (u8 *)arena_push(arena, size);
    ArenaBlock *chained = arena->current;
    ASSERT_NE(chained, arena);
    EXPECT_EQ(chained->previous, arena);
    EXPECT_EQ(chained->base_position, 16 * page);
    EXPECT_EQ(chained->reserved, (size + 72 + 32 + page - 1) & ~(page - 1));
    EXPECT_EQ(chained->committed, chained->reserved);
    EXPECT_EQ(big, (u8 *)chained + 96);
    arena_test_fill(big, size, 9);

    arena_pop_to(arena, 16 * page);
    EXPECT_EQ(arena->current, arena);
    EXPECT_EQ(arena_position(arena), after_kept);
    big = (u8 *)arena_push(arena, size);
    EXPECT_NE(arena->current, arena);
    EXPECT_EQ(arena->current->base_position, 16 * page);
    arena_test_fill(big, size, 11);

    arena_pop_to(arena, before);
    EXPECT_EQ(arena->current, arena);
    // A pop neither clears nor decommits: the bytes are there when handed out again.
    u8 *again = (u8 *)arena_push(arena, 100);
    EXPECT_EQ(again, kept);
    EXPECT_EQ(again[0], 7);
    EXPECT_EQ(again[99], 7);
    platform_memory_release(arena, arena->reserved);
}
