#include "generate_workers.h"

#include "../platform/console.h"

GenerateWorkers generate_workers_create(Arena *arena, u32 worker_count, u64 chunk_lines, u32 slot_count) {
    GenerateWorkers workers;
    workers.worker_count = worker_count;
    workers.slot_count = slot_count;
    workers.chunk_lines = chunk_lines;
    workers.jump = arena_push_array(arena, Xorshift64Jump, 1);
    xorshift64_jump_prepare(workers.jump);
    workers.slots = arena_push_array(arena, GenerateSlot, slot_count);
    for (u32 i = 0; i < slot_count; i += 1) {
        GenerateSlot *slot = &workers.slots[i];
        slot->arena = arena_create(GENERATE_WORKER_ARENA_SIZE, GENERATE_WORKER_ARENA_SIZE, 32);
        slot->buffer = arena_push_array(arena, u8, chunk_lines * GENERATE_LINE_MAX);
        slot->used = 0;
    }
    workers.start_state = 0;
    workers.line_count = 0;
    workers.chunk_count = 0;
    return workers;
}

static void generate_chunk_make(void *argument);

static void generate_chunk_start(GenerateWorkers *workers, u64 index) {
    GenerateSlot *slot = &workers->slots[index % workers->slot_count];
    slot->workers = workers;
    slot->index = index;
    slot->first_line = index * workers->chunk_lines;
    u64 left = workers->line_count - slot->first_line;
    slot->line_count = left < workers->chunk_lines ? left : workers->chunk_lines;
    slot->thread = platform_thread_start(generate_chunk_make, slot, GENERATE_WORKER_STACK_SIZE);
    if (slot->thread == PLATFORM_INVALID_HANDLE) fatal_last_error();
}

// One of the two things that the chunk at index waits for has happened.
static void generate_chunk_arrive(GenerateWorkers *workers, u64 index) {
    if (index >= workers->chunk_count) return;
    GenerateSlot *slot = &workers->slots[index % workers->slot_count];
    // Every chunk of the slot before this one had both of its arrivals, so
    // the count is even when this chunk's first comes and odd at its second.
    if ((__atomic_fetch_add(&slot->arrivals, 1, __ATOMIC_ACQ_REL) & 1) == 0) return;
    generate_chunk_start(workers, index);
}

// A worker: the chunk's lines, made as the line loop makes them; then the
// chunk that takes over its processor.
static void generate_chunk_make(void *argument) {
    GenerateSlot *slot = (GenerateSlot *)argument;
    GenerateWorkers *workers = slot->workers;
    // Two steps per line before this chunk's first.
    u64 state = xorshift64_jump(workers->jump, workers->start_state, 2 * slot->first_line);
    u8 *to = slot->buffer;
    for (u64 i = 0; i < slot->line_count; i += 1) {
        GenerateDraw draw = generate_draw(&state);
        u64 position = arena_position(slot->arena);
        StringSlice line = generate_format_line(slot->arena, draw);
        for (u32 k = 0; k < line.count; k += 1) to[k] = line.bytes[k];
        to += line.count;
        arena_pop_to(slot->arena, position);
    }
    slot->used = (u64)(to - slot->buffer);
    generate_chunk_arrive(workers, slot->index + workers->worker_count);
}

void generate_lines_parallel(Arena *arena, GenerateWorkers *workers, PlatformHandle file, u64 line_count) {
    workers->start_state = generator_state;
    workers->line_count = line_count;
    workers->chunk_count = (line_count + workers->chunk_lines - 1) / workers->chunk_lines;
    for (u32 i = 0; i < workers->slot_count; i += 1) workers->slots[i].arrivals = 0;
    // Slots that no chunk has used yet are free: that arrival is in already.
    for (u64 index = workers->worker_count; index < workers->slot_count; index += 1) {
        generate_chunk_arrive(workers, index);
    }
    for (u64 index = 0; index < workers->worker_count && index < workers->chunk_count; index += 1) {
        generate_chunk_start(workers, index);
    }

    u64 progress_index = 0;
    for (u64 index = 0; index < workers->chunk_count; index += 1) {
        // Its thread was started here, or by the thread of the chunk
        // worker_count before it, which has been joined: either way its
        // handle is in place.
        GenerateSlot *slot = &workers->slots[index % workers->slot_count];
        platform_thread_join(slot->thread);
        generate_file_write(file, slot->buffer, (u32)slot->used);
        u64 end = slot->first_line + slot->line_count;
        for (; progress_index < end; progress_index = generate_progress_next(progress_index)) {
            u64 position = arena_position(arena);
            generate_progress_write(arena, progress_index);
            arena_pop_to(arena, position);
        }
        generate_chunk_arrive(workers, index + workers->slot_count);
    }
    generator_state = xorshift64_jump(workers->jump, workers->start_state, 2 * line_count);
}
