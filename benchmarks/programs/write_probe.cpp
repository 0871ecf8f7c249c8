// stationbench_write_probe BYTES
//
// The write limit that generate runs into, without the formatting: writes
// BYTES bytes of measurement lines, prepared in memory beforehand, to
// write_probe.txt in the current folder, through the same platform calls and
// with the same write sizes as generate on several processors (one write per
// chunk of GENERATE_CHUNK_LINES lines), times it as generate times itself
// (after the file is created, until the last write has returned), prints the
// seconds and GB/s, and removes the file. One thread.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "bench_process.h"
#include "generate/generate_workers.h"

enum : u64 { PROBE_CHUNKS = 16 };

static double probe_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

int main(int argc, char **argv) {
    char *end = nullptr;
    errno = 0;
    unsigned long long total = argc == 2 ? strtoull(argv[1], &end, 10) : 0;
    if (argc != 2 || end == argv[1] || *end != '\0' || errno != 0 || total == 0) {
        fprintf(stderr, "usage: stationbench_write_probe BYTES\n");
        return 2;
    }
    Arena *arena = bench_process_start(argc, argv);

    // Real lines, so that the write sizes are those of real chunks.
    u8 *buffer = (u8 *)arena_push(arena, PROBE_CHUNKS * GENERATE_CHUNK_LINES * GENERATE_LINE_MAX);
    std::vector<u64> chunk_start(PROBE_CHUNKS + 1, 0);
    u64 state = 0x9E3779B97F4A7C15ull;
    u64 used = 0;
    for (u64 chunk = 0; chunk < PROBE_CHUNKS; chunk += 1) {
        for (u64 line = 0; line < GENERATE_CHUNK_LINES; line += 1) {
            u64 position = arena_position(arena);
            StringSlice text = generate_format_line(arena, generate_draw(&state));
            for (u32 k = 0; k < text.count; k += 1) buffer[used + k] = text.bytes[k];
            used += text.count;
            arena_pop_to(arena, position);
        }
        chunk_start[chunk + 1] = used;
    }

    const char *name = "write_probe.txt";
    PlatformHandle file = platform_file_create(name);
    if (file == PLATFORM_INVALID_HANDLE) fatal_last_error();
    // A failed write ends the process; the probe's file must not outlive it.
    platform_file_discard_on_exit(file, name);
    double start = probe_now();
    u64 written = 0;
    u64 writes = 0;
    for (u64 chunk = 0; written < total; chunk = (chunk + 1) % PROBE_CHUNKS) {
        u64 size = chunk_start[chunk + 1] - chunk_start[chunk];
        if (size > total - written) size = total - written;
        generate_file_write(file, buffer + chunk_start[chunk], (u32)size);
        written += size;
        writes += 1;
    }
    double seconds = probe_now() - start;
    platform_file_discard_on_exit(file, 0);
    platform_file_close(file);
    unlink(name);
    printf("write probe: %llu bytes in %llu writes of %.0f bytes on average: %.6f s, %.2f GB/s\n",
           (unsigned long long)written, (unsigned long long)writes, (double)written / (double)writes, seconds,
           (double)written / seconds / 1e9);
    return 0;
}
