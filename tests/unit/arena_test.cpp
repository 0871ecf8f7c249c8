// The arena on real reservations of the system: small blocks so that commits
// that follow the position, chaining, exact fits, oversize requests and pops
// across blocks all happen; aligned and zeroed pushes and scratch scopes on
// top of them.
#include <gtest/gtest.h>

#include "memory/arena.h"
#include "platform/platform.h"

static u64 page_size() { return platform_page_size(); }

// Touches every byte, which faults unless the range is committed.
static void arena_test_fill(void *memory, u64 size, u8 value) {
    volatile u8 *bytes = (volatile u8 *)memory;
    for (u64 i = 0; i < size; i += 1) bytes[i] = value;
}

TEST(Arena, AlignsPushes) {
    Arena *arena = arena_create(1 << 20, 8192, 32);
    EXPECT_EQ(arena->position, ARENA_HEADER_SIZE);
    EXPECT_EQ(arena->committed, 8192u);
    u8 *first = (u8 *)arena_push(arena, 5);
    EXPECT_EQ(first, (u8 *)arena + 96);
    u8 *second = (u8 *)arena_push(arena, 10);
    EXPECT_EQ(second, first + 32);
    u8 *empty = (u8 *)arena_push(arena, 0);
    EXPECT_EQ(empty, second + 32);
    EXPECT_EQ(arena_position(arena), (u64)(empty - (u8 *)arena));
    arena_pop_to(arena, 0);
    platform_memory_release(arena, arena->reserved);
}

TEST(Arena, CommitFollowsThePositionPageByPage) {
    u64 page = page_size();
    ASSERT_EQ(page & (page - 1), 0u);
    Arena *arena = arena_create(64 * page, 1, 32);
    EXPECT_EQ(arena->reserved, 64 * page);
    EXPECT_EQ(arena->committed, page);
    // Ends two bytes into the fourth page: exactly four pages committed.
    u8 *large = (u8 *)arena_push(arena, 3 * page + 2 - 96);
    EXPECT_EQ(large, (u8 *)arena + 96);
    EXPECT_EQ(arena->committed, 4 * page);
    // Fresh commits are zero and writable to their last byte.
    EXPECT_EQ(large[3 * page - 96 - 1], 0);
    arena_test_fill(large, 3 * page + 2 - 96, 0xA5);
    // A push that ends on the reservation's last byte commits up to it, no further.
    u64 rest = 64 * page - ((arena_position(arena) + 31) & ~(u64)31);
    u8 *tail = (u8 *)arena_push(arena, rest);
    EXPECT_EQ(arena->committed, 64 * page);
    EXPECT_EQ(arena->current, arena);
    arena_test_fill(tail, rest, 0x5A);
    arena_pop_to(arena, 0);
    platform_memory_release(arena, arena->reserved);
}

TEST(Arena, ExactFitStaysAndOneMoreByteChains) {
    u64 page = page_size();
    Arena *arena = arena_create(2 * page, page, 8);
    arena_push(arena, 2 * page - ARENA_HEADER_SIZE);
    EXPECT_EQ(arena->current, arena);
    EXPECT_EQ(arena->position, arena->reserved);

    arena_pop_to(arena, ARENA_HEADER_SIZE);
    arena_push(arena, 2 * page - ARENA_HEADER_SIZE + 1);
    ArenaBlock *chained = arena->current;
    ASSERT_NE(chained, arena);
    EXPECT_EQ(chained->previous, arena);
    EXPECT_EQ(chained->base_position, 2 * page);
    // It needs the request, a header and an alignment's slack: three pages.
    EXPECT_EQ(chained->reserved, 3 * page);
    EXPECT_EQ(arena->position, ARENA_HEADER_SIZE);
    // The request that made the block is committed with it.
    EXPECT_GE(chained->committed, chained->position);
    arena_pop_to(arena, 0);
    EXPECT_EQ(arena->current, arena);
    platform_memory_release(arena, arena->reserved);
}

TEST(Arena, ChainedBlockIsNeverSmallerThanThePrevious) {
    u64 page = page_size();
    Arena *arena = arena_create(16 * page, page, 32);
    arena_push(arena, 16 * page - 200);
    // 100 bytes do not fit in what is left; the block made for them takes the
    // previous block's size, not the few bytes they need.
    u8 *small = (u8 *)arena_push(arena, 100);
    ArenaBlock *chained = arena->current;
    ASSERT_NE(chained, arena);
    EXPECT_EQ(chained->reserved, 16 * page);
    EXPECT_EQ(small, (u8 *)chained + 96);
    // And so the next pushes fit in it without another block.
    arena_push(arena, 8 * page);
    EXPECT_EQ(arena->current, chained);
    arena_pop_to(arena, 0);
    platform_memory_release(arena, arena->reserved);
}

TEST(Arena, OversizeRequestGetsItsOwnBlock) {
    u64 page = page_size();
    Arena *arena = arena_create(page, page, 32);
    u64 size = 5 * page;
    u8 *bytes = (u8 *)arena_push(arena, size);
    ArenaBlock *chained = arena->current;
    ASSERT_NE(chained, arena);
    EXPECT_EQ(chained->previous, arena);
    EXPECT_EQ(chained->base_position, page);
    u64 need = size + ARENA_HEADER_SIZE + 32;
    EXPECT_EQ(chained->reserved, (need + page - 1) / page * page);
    // Committed in full at creation.
    EXPECT_EQ(chained->committed, chained->reserved);
    EXPECT_EQ(bytes, (u8 *)chained + 96);
    arena_test_fill(bytes, size, 9);
    arena_pop_to(arena, 0);
    platform_memory_release(arena, arena->reserved);
}

TEST(Arena, PopsAcrossBlocks) {
    u64 page = page_size();
    Arena *arena = arena_create(page, page, 16);
    u64 first_mark = arena_position(arena);
    u8 *kept = (u8 *)arena_push(arena, 16);
    kept[0] = 42;
    u64 mark = arena_position(arena);
    arena_push(arena, page);  // second block
    ArenaBlock *second = arena->current;
    u64 second_mark = arena_position(arena);
    arena_push(arena, 2 * page);  // third block
    ASSERT_NE(arena->current, second);

    // A pop to the current position, or beyond it, changes nothing.
    ArenaBlock *third = arena->current;
    u64 top = arena_position(arena);
    arena_pop_to(arena, top);
    arena_pop_to(arena, top + 1000);
    EXPECT_EQ(arena->current, third);
    EXPECT_EQ(arena_position(arena), top);

    arena_pop_to(arena, second_mark);
    EXPECT_EQ(arena->current, second);
    EXPECT_EQ(arena_position(arena), second_mark);

    // A target at a block's base position releases that block; the block that
    // remains does not move its position forward.
    arena_pop_to(arena, second->base_position);
    EXPECT_EQ(arena->current, arena);
    EXPECT_EQ(arena_position(arena), mark);

    arena_pop_to(arena, mark);
    EXPECT_EQ(arena_position(arena), mark);
    EXPECT_EQ(kept[0], 42);

    // After the release, the next chained block takes the same base position,
    // and is usable whole.
    u8 *again = (u8 *)arena_push(arena, 2 * page);
    EXPECT_EQ(arena->current->base_position, page);
    arena_test_fill(again, 2 * page, 11);

    arena_pop_to(arena, first_mark - 10);
    EXPECT_EQ(arena->current, arena);
    EXPECT_EQ(arena->position, ARENA_HEADER_SIZE);
    platform_memory_release(arena, arena->reserved);
}

TEST(Arena, ReusedMemoryKeepsItsBytes) {
    Arena *arena = arena_create(1 << 16, 4096, 32);
    u64 mark = arena_position(arena);
    u8 *bytes = (u8 *)arena_push(arena, 64);
    for (u32 i = 0; i < 64; i += 1) bytes[i] = (u8)i;
    // A pop neither clears nor decommits, across a chained block too.
    arena_push(arena, 1 << 17);
    ASSERT_NE(arena->current, arena);
    arena_pop_to(arena, mark);
    EXPECT_EQ(arena->current, arena);
    u8 *again = (u8 *)arena_push(arena, 64);
    ASSERT_EQ(again, bytes);
    for (u32 i = 0; i < 64; i += 1) EXPECT_EQ(again[i], (u8)i);
    platform_memory_release(arena, arena->reserved);
}

TEST(Arena, AlignedPushesStartAtTheirAlignment) {
    u64 page = page_size();
    Arena *arena = arena_create(4 * page, page, 32);
    for (u64 alignment : {1ull, 8ull, 32ull, 64ull, 256ull, 4096ull}) {
        SCOPED_TRACE(alignment);
        // Five bytes first, so that the arena's own position is off any
        // alignment above its own.
        arena_push(arena, 5);
        u8 *bytes = (u8 *)arena_push_aligned(arena, 100, alignment);
        EXPECT_EQ((u64)bytes % alignment, 0u);
        // Never below the arena's own, and never before the position it found.
        EXPECT_EQ((u64)bytes % 32, 0u);
        EXPECT_GE(arena_position(arena), (u64)(bytes + 100 - (u8 *)arena));
        arena_test_fill(bytes, 100, 7);
    }
    // One that does not fit the block is aligned in the block chained for it,
    // and usable to its last byte.
    u8 *large = (u8 *)arena_push_aligned(arena, 4 * page, 1024);
    ASSERT_NE(arena->current, arena);
    EXPECT_EQ((u64)large % 1024, 0u);
    EXPECT_GE((u8 *)large, (u8 *)arena->current + ARENA_HEADER_SIZE);
    arena_test_fill(large, 4 * page, 8);
    arena_pop_to(arena, 0);
    platform_memory_release(arena, arena->reserved);
}

TEST(Arena, ZeroedPushesClearWhatEarlierPushesLeft) {
    Arena *arena = arena_create(1 << 20, 8192, 32);
    u64 mark = arena_position(arena);
    u8 *dirty = (u8 *)arena_push(arena, 3000);
    for (u32 i = 0; i < 3000; i += 1) dirty[i] = 0xAB;
    // The bytes after the request keep theirs.
    arena_pop_to(arena, mark);
    u8 *zeroed = (u8 *)arena_push_zero(arena, 1000);
    ASSERT_EQ(zeroed, dirty);
    u32 nonzero = 0;
    for (u32 i = 0; i < 1000; i += 1) nonzero += zeroed[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    EXPECT_EQ(dirty[1999], 0xAB);
    // Aligned above the arena's own, over the same dirty bytes.
    arena_pop_to(arena, mark);
    u8 *aligned = (u8 *)arena_push_aligned_zero(arena, 1000, 512);
    EXPECT_EQ((u64)aligned % 512, 0u);
    ASSERT_LE(aligned + 1000, dirty + 3000);
    for (u32 i = 0; i < 1000; i += 1) nonzero += aligned[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    platform_memory_release(arena, arena->reserved);
}

TEST(Arena, ScratchScopesPopBackInReverseOrder) {
    u64 page = page_size();
    Arena *arena = arena_create(page, page, 16);
    u8 *kept = (u8 *)arena_push(arena, 16);
    kept[0] = 42;
    u64 before = arena_position(arena);
    ArenaScratch outer = arena_scratch_begin(arena);
    EXPECT_EQ(outer.arena, arena);
    EXPECT_EQ(outer.position, before);
    arena_push(arena, 100);
    u64 middle = arena_position(arena);
    ArenaScratch inner = arena_scratch_begin(arena);
    // Past the first block: ending the scope gives the chained block back.
    arena_push(arena, 2 * page);
    ASSERT_NE(arena->current, arena);
    arena_scratch_end(inner);
    EXPECT_EQ(arena->current, arena);
    EXPECT_EQ(arena_position(arena), middle);
    arena_scratch_end(outer);
    EXPECT_EQ(arena_position(arena), before);
    EXPECT_EQ(kept[0], 42);
    // A scope with nothing in it changes nothing.
    arena_scratch_end(arena_scratch_begin(arena));
    EXPECT_EQ(arena_position(arena), before);
    platform_memory_release(arena, arena->reserved);
}

TEST(Arena, NullArena) {
    EXPECT_EQ(arena_position(nullptr), 0u);
    arena_pop_to(nullptr, 100);
}
