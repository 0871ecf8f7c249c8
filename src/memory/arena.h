// The only allocator: a chain of large reservations, committed page by page as
// the position advances, and given back only by popping to a saved position.
#pragma once

#include "../platform/base_types.h"

enum : u64 { ARENA_HEADER_SIZE = 72 };

// One reservation; its header sits at its first byte.
struct ArenaBlock {
    ArenaBlock *previous;  // null in the first block
    ArenaBlock *current;   // newest block; kept up to date in the first block only
    u64 reserved;          // bytes of address space, whole pages
    u64 committed;         // bytes readable and writable from the start, whole pages
    u64 alignment;         // of every allocation, a power of two
    u64 position;          // first free byte, from the block's start
    u64 base_position;     // arena-wide position of the block's first byte
};

// An arena is its first block.
typedef ArenaBlock Arena;

Arena *arena_create(u64 reserve_size, u64 commit_size, u64 alignment);
void *arena_push(Arena *arena, u64 size);
u64 arena_position(Arena *arena);
void arena_pop_to(Arena *arena, u64 position);

// Like arena_push, at a multiple of `alignment` (a power of two), however it
// compares with the arena's own alignment.
void *arena_push_aligned(Arena *arena, u64 size, u64 alignment);

// Like arena_push_aligned, with every byte zero: popped memory comes back as
// the pushes before left it.
void *arena_push_aligned_zero(Arena *arena, u64 size, u64 alignment);
void *arena_push_zero(Arena *arena, u64 size);

// Room for `count` values of type T, as a T pointer: the same pushes, the
// size counted and the pointer cast in one place.
#define arena_push_array(arena, T, count) ((T *)arena_push((arena), sizeof(T) * (u64)(count)))
#define arena_push_array_zero(arena, T, count) ((T *)arena_push_zero((arena), sizeof(T) * (u64)(count)))
#define arena_push_array_aligned(arena, T, count, alignment) \
    ((T *)arena_push_aligned((arena), sizeof(T) * (u64)(count), (alignment)))
#define arena_push_array_aligned_zero(arena, T, count, alignment) \
    ((T *)arena_push_aligned_zero((arena), sizeof(T) * (u64)(count), (alignment)))

// Memory taken for a while: the position at the beginning, popped back to at
// the end. Scopes end in the reverse order of their beginning.
struct ArenaScratch {
    Arena *arena;
    u64 position;
};

static inline ArenaScratch arena_scratch_begin(Arena *arena) { return {arena, arena_position(arena)}; }
static inline void arena_scratch_end(ArenaScratch scratch) { arena_pop_to(scratch.arena, scratch.position); }
