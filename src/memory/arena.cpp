#include "arena.h"

#include "../platform/console.h"
#include "../platform/platform.h"

static_assert(sizeof(ArenaBlock) <= ARENA_HEADER_SIZE, "the block header must fit its reserved bytes");

static u64 arena_round_up(u64 value, u64 multiple) { return (value + multiple - 1) & ~(multiple - 1); }

// Address space can be short (a limit such as ulimit -v) where memory is not:
// a reservation that the system refuses is asked for again with less, down to
// the commit size, and more blocks are chained as pushes need them. After the
// first refusal no more than this is asked for, then half of it at a time: what
// is left of a short address space is better spent on the file's mapping and
// the threads' stacks, which cannot be chained, than on room the arena may
// never use.
enum : u64 { ARENA_SHORT_RESERVE = 4ull << 20 };

// The reservation and its size; null when not even the commit size is had.
static void *arena_reserve(u64 *reserved, u64 committed, u64 page_size) {
    void *base = platform_memory_reserve(*reserved);
    while (!base && *reserved > committed) {
        u64 less = *reserved / 2 < ARENA_SHORT_RESERVE ? *reserved / 2 : ARENA_SHORT_RESERVE;
        less = arena_round_up(less, page_size);
        *reserved = less > committed ? less : committed;
        base = platform_memory_reserve(*reserved);
    }
    return base;
}

// A block of the chain after `previous` (null for the first), its header at
// its first byte, the rest free.
static ArenaBlock *arena_block_create(u64 reserve_size, u64 commit_size, u64 alignment, ArenaBlock *previous) {
    u64 page_size = platform_page_size();
    u64 reserved = arena_round_up(reserve_size, page_size);
    u64 committed = arena_round_up(commit_size, page_size);
    void *base = arena_reserve(&reserved, committed, page_size);
    if (!base) fatal_last_error();
    if (!platform_memory_commit(base, committed)) {
        u32 code = platform_last_error();
        platform_memory_release(base, reserved);
        fatal_error(code);
    }
    ArenaBlock *block = (ArenaBlock *)base;
    // Its bytes follow the previous block's in the arena's positions.
    u64 base_position = previous ? previous->base_position + previous->reserved : 0;
    *block = ArenaBlock{previous, block, reserved, committed, alignment, ARENA_HEADER_SIZE, base_position};
    return block;
}

Arena *arena_create(u64 reserve_size, u64 commit_size, u64 alignment) {
    return arena_block_create(reserve_size, commit_size, alignment, 0);
}

void *arena_push(Arena *arena, u64 size) {
    ArenaBlock *block = arena->current;
    u64 start = arena_round_up(block->position, block->alignment);
    u64 end = start + size;
    if (end > block->reserved) {
        // The rest of this block stays unused while later blocks exist; the new
        // block is never smaller and starts with the whole request committed.
        u64 need = size + ARENA_HEADER_SIZE + block->alignment;
        u64 reserve = need > block->reserved ? need : block->reserved;
        block = arena_block_create(reserve, need, block->alignment, block);
        arena->current = block;
        start = arena_round_up(ARENA_HEADER_SIZE, block->alignment);
        end = start + size;
    }
    if (end > block->committed) {
        u64 target = arena_round_up(end, platform_page_size());
        if (target > block->reserved) target = block->reserved;
        if (platform_memory_commit((u8 *)block + block->committed, target - block->committed)) {
            block->committed = target;
        }
        if (block->committed < end) fatal_last_error();
    }
    block->position = end;
    return (u8 *)block + start;
}

u64 arena_position(Arena *arena) {
    if (!arena) return 0;
    ArenaBlock *block = arena->current;
    return block->base_position + block->position;
}

void arena_pop_to(Arena *arena, u64 position) {
    if (!arena) return;
    ArenaBlock *block = arena->current;
    if (position >= block->base_position + block->position) return;
    if (position < ARENA_HEADER_SIZE) position = ARENA_HEADER_SIZE;
    while (block->base_position >= position) {
        ArenaBlock *previous = block->previous;
        platform_memory_release(block, block->reserved);
        block = previous;
    }
    arena->current = block;
    // A target saved before a lower pop no longer names a live position; it
    // must not move the position forward.
    u64 offset = position - block->base_position;
    if (offset < block->position) block->position = offset;
}

void *arena_push_aligned(Arena *arena, u64 size, u64 alignment) {
    u64 own = arena->current->alignment;
    if (alignment <= own) return arena_push(arena, size);
    // Every push starts at a multiple of the arena's alignment, so this much
    // more holds an aligned start, even in a block chained for it.
    u8 *bytes = arena_push_array(arena, u8, size + alignment - own);
    return bytes + ((alignment - ((u64)bytes & (alignment - 1))) & (alignment - 1));
}

void *arena_push_aligned_zero(Arena *arena, u64 size, u64 alignment) {
    void *bytes = arena_push_aligned(arena, size, alignment);
    __builtin_memset(bytes, 0, size);
    return bytes;
}

void *arena_push_zero(Arena *arena, u64 size) { return arena_push_aligned_zero(arena, size, 1); }
