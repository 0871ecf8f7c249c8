// The arena on real reservations: small blocks so that chaining, exact fits,
// oversize requests and pops across blocks all happen.
#include <gtest/gtest.h>

#include "memory/arena.h"
#include "platform/platform.h"

static u64 page_size() { return platform_page_size(); }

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

TEST(Arena, CommitsPageByPageUpToTheReservation) {
    u64 page = page_size();
    Arena *arena = arena_create(4 * page, 1, 8);
    EXPECT_EQ(arena->committed, page);
    // Ends inside the second page: exactly that page is added.
    u8 *bytes = (u8 *)arena_push(arena, page);
    EXPECT_EQ(arena->committed, 2 * page);
    // Fresh commits are zero and writable to their last byte.
    EXPECT_EQ(bytes[page - 1], 0);
    bytes[page - 1] = 7;
    // A push that ends on the reservation's last byte commits up to it, no further.
    arena_push(arena, 4 * page - arena_position(arena));
    EXPECT_EQ(arena->committed, arena->reserved);
    EXPECT_EQ(arena->current, arena);
    ((u8 *)arena)[4 * page - 1] = 1;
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

TEST(Arena, OversizeRequestGetsItsOwnBlock) {
    u64 page = page_size();
    Arena *arena = arena_create(page, page, 32);
    u64 size = 5 * page;
    u8 *bytes = (u8 *)arena_push(arena, size);
    ArenaBlock *chained = arena->current;
    u64 need = size + ARENA_HEADER_SIZE + 32;
    EXPECT_EQ(chained->reserved, (need + page - 1) / page * page);
    EXPECT_EQ(chained->committed, chained->reserved);
    EXPECT_EQ(bytes, (u8 *)chained + 96);
    bytes[size - 1] = 1;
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

    // After the release, the next chained block takes the same base position.
    arena_push(arena, page);
    EXPECT_EQ(arena->current->base_position, page);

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
    arena_pop_to(arena, mark);
    u8 *again = (u8 *)arena_push(arena, 64);
    ASSERT_EQ(again, bytes);
    for (u32 i = 0; i < 64; i += 1) EXPECT_EQ(again[i], (u8)i);
    platform_memory_release(arena, arena->reserved);
}

TEST(Arena, NullArena) {
    EXPECT_EQ(arena_position(nullptr), 0u);
    arena_pop_to(nullptr, 100);
}
