#include "generate_workers.h"

#include "../platform/console.h"

GenerateWorkers generate_workers_create(Arena *arena, u32 worker_count, u64 chunk_lines) {
    GenerateWorkers workers;
    workers.worker_count = worker_count;
    workers.chunk_lines = chunk_lines;
    workers.jump = (Xorshift64Jump *)arena_push(arena, sizeof(Xorshift64Jump));
    xorshift64_jump_prepare(workers.jump);
    u32 chunk_count = worker_count + 1;
    workers.chunks = (GenerateChunk *)arena_push(arena, chunk_count * sizeof(GenerateChunk));
    for (u32 i = 0; i < chunk_count; i += 1) {
        GenerateChunk *chunk = &workers.chunks[i];
        chunk->jump = workers.jump;
        chunk->arena = arena_create(GENERATE_WORKER_ARENA_SIZE, GENERATE_WORKER_ARENA_SIZE, 32);
        chunk->buffer = (u8 *)arena_push(arena, chunk_lines * GENERATE_LINE_MAX);
        chunk->used = 0;
    }
    return workers;
}

// A worker: the chunk's lines, made as the line loop makes them.
static void generate_chunk_make(void *argument) {
    GenerateChunk *chunk = (GenerateChunk *)argument;
    // Two steps per line before this chunk's first.
    u64 state = xorshift64_jump(chunk->jump, chunk->start_state, 2 * chunk->first_line);
    u8 *to = chunk->buffer;
    for (u64 i = 0; i < chunk->line_count; i += 1) {
        GenerateDraw draw = generate_draw(&state);
        u64 position = arena_position(chunk->arena);
        StringSlice line = generate_format_line(chunk->arena, draw);
        for (u32 k = 0; k < line.count; k += 1) to[k] = line.bytes[k];
        to += line.count;
        arena_pop_to(chunk->arena, position);
    }
    chunk->used = (u64)(to - chunk->buffer);
}

static void generate_chunk_start(GenerateWorkers *workers, u64 start_state, u64 index, u64 line_count) {
    GenerateChunk *chunk = &workers->chunks[index % (workers->worker_count + 1)];
    chunk->start_state = start_state;
    chunk->first_line = index * workers->chunk_lines;
    u64 left = line_count - chunk->first_line;
    chunk->line_count = left < workers->chunk_lines ? left : workers->chunk_lines;
    chunk->thread = platform_thread_start(generate_chunk_make, chunk, GENERATE_WORKER_STACK_SIZE);
    if (chunk->thread == PLATFORM_INVALID_HANDLE) fatal_last_error();
}

void generate_lines_parallel(Arena *arena, GenerateWorkers *workers, PlatformHandle file, u64 line_count) {
    u64 start_state = generator_state;
    u64 chunk_count = (line_count + workers->chunk_lines - 1) / workers->chunk_lines;
    u64 started = 0;
    while (started < chunk_count && started < workers->worker_count) {
        generate_chunk_start(workers, start_state, started, line_count);
        started += 1;
    }
    u64 progress_index = 0;
    for (u64 written = 0; written < chunk_count; written += 1) {
        // Chunks end in about the order they started; waiting for each in turn
        // keeps the file in line order.
        GenerateChunk *chunk = &workers->chunks[written % (workers->worker_count + 1)];
        platform_thread_join(chunk->thread);
        // The next chunk goes to the one slot that is neither in the making
        // nor this one, so that its worker starts before this write.
        if (started < chunk_count) {
            generate_chunk_start(workers, start_state, started, line_count);
            started += 1;
        }
        generate_file_write(file, chunk->buffer, (u32)chunk->used);
        u64 end = chunk->first_line + chunk->line_count;
        for (; progress_index < end; progress_index = generate_progress_next(progress_index)) {
            u64 position = arena_position(arena);
            generate_progress_write(arena, progress_index);
            arena_pop_to(arena, position);
        }
    }
    generator_state = xorshift64_jump(workers->jump, start_state, 2 * line_count);
}
