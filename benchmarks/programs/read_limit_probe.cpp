// stationbench_read_limit_probe [FILE [pread]]
//
// How fast the processors of this process's affinity mask can read a file at
// all: FILE (default measurements.txt in the current folder) is opened and
// mapped as the attempts map it; one thread per processor (the calling thread
// among them) takes 16 MiB chunks from a shared counter, as Attempt 03 does,
// loads and sums every byte with AVX2 (SSE2 where the processor has no AVX2),
// and drops the chunk's pages as Attempt 03 does; then the file is released.
// With `pread` each chunk is read by offset instead, 256 KiB at a time into a
// buffer of the thread's own, as Attempts 04 and 05 read, and the sums are of
// the buffer. The time covers all of that, as an attempt's "Overall" covers
// its open, map, scan and release. Pinned to one processor (taskset -c N) it
// is the read limit of one thread. One line:
//   probe: SECONDS s, BYTES bytes, GBS GB/s, kernel NAME, sum SUM, threads N
// with ", by offset" at its end for `pread`.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <immintrin.h>

#include "attempts/frame/mapped_file.h"
#include "bench_process.h"
#include "platform/platform.h"
#include "platform/processor_features.h"

static double bench_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// Byte sums of 32-byte loads, four independent accumulators.
__attribute__((target("avx2"))) static u64 probe_sum_avx2(const u8 *bytes, u64 size) {
    __m256i zero = _mm256_setzero_si256();
    __m256i sums[4] = {zero, zero, zero, zero};
    u64 i = 0;
    for (; i + 128 <= size; i += 128) {
        for (u32 k = 0; k < 4; k += 1) {
            __m256i v = _mm256_loadu_si256((const __m256i *)(bytes + i + 32 * k));
            sums[k] = _mm256_add_epi64(sums[k], _mm256_sad_epu8(v, zero));
        }
    }
    __m256i total = _mm256_add_epi64(_mm256_add_epi64(sums[0], sums[1]), _mm256_add_epi64(sums[2], sums[3]));
    u64 lanes[4];
    _mm256_storeu_si256((__m256i *)lanes, total);
    u64 sum = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    for (; i < size; i += 1) sum += bytes[i];
    return sum;
}

static u64 probe_sum_sse2(const u8 *bytes, u64 size) {
    __m128i zero = _mm_setzero_si128();
    __m128i sums[4] = {zero, zero, zero, zero};
    u64 i = 0;
    for (; i + 64 <= size; i += 64) {
        for (u32 k = 0; k < 4; k += 1) {
            __m128i v = _mm_loadu_si128((const __m128i *)(bytes + i + 16 * k));
            sums[k] = _mm_add_epi64(sums[k], _mm_sad_epu8(v, zero));
        }
    }
    __m128i total = _mm_add_epi64(_mm_add_epi64(sums[0], sums[1]), _mm_add_epi64(sums[2], sums[3]));
    u64 lanes[2];
    _mm_storeu_si128((__m128i *)lanes, total);
    u64 sum = lanes[0] + lanes[1];
    for (; i < size; i += 1) sum += bytes[i];
    return sum;
}

enum : u64 { PROBE_CHUNK_BYTES = 16ull << 20 };

enum : u64 { PROBE_BUFFER_BYTES = 256ull << 10 };

struct ProbeRun {
    const MappedFile *file;
    const u8 *view;
    u64 size;
    bool by_offset;
    u64 chunk_count;
    bool avx2;
    u64 next_chunk;  // shared
};

struct ProbeWorker {
    ProbeRun *run;
    u64 sum;
    u8 *buffer;  // by offset: PROBE_BUFFER_BYTES
    PlatformHandle thread;
};

static u64 probe_sum(const ProbeRun *run, const u8 *bytes, u64 size) {
    return run->avx2 ? probe_sum_avx2(bytes, size) : probe_sum_sse2(bytes, size);
}

// Calls nothing of the C library: the thread is the platform layer's own.
static void probe_worker_run(void *argument) {
    ProbeWorker *worker = (ProbeWorker *)argument;
    ProbeRun *run = worker->run;
    for (;;) {
        u64 chunk = __atomic_fetch_add(&run->next_chunk, 1, __ATOMIC_RELAXED);
        if (chunk >= run->chunk_count) return;
        u64 begin = chunk * PROBE_CHUNK_BYTES;
        u64 size = run->size - begin < PROBE_CHUNK_BYTES ? run->size - begin : PROBE_CHUNK_BYTES;
        if (run->by_offset) {
            for (u64 at = begin; at < begin + size; at += PROBE_BUFFER_BYTES) {
                u64 part = begin + size - at < PROBE_BUFFER_BYTES ? begin + size - at : PROBE_BUFFER_BYTES;
                mapped_file_read(run->file, at, worker->buffer, part);
                worker->sum += probe_sum(run, worker->buffer, part);
            }
            continue;
        }
        const u8 *bytes = run->view + begin;
        worker->sum += probe_sum(run, bytes, size);
        platform_mapping_drop(bytes, size);
    }
}

int main(int argc, char **argv) {
    const char *name = argc > 1 ? argv[1] : "measurements.txt";
    bench_process_start(argc, argv);
    u32 thread_count = platform_processor_count();
    ProbeWorker *workers = (ProbeWorker *)calloc(thread_count, sizeof(ProbeWorker));
    ProbeRun run = {};
    run.avx2 = (processor_features() & PROCESSOR_FEATURE_AVX2) != 0;
    run.by_offset = argc > 2 && strcmp(argv[2], "pread") == 0;
    // Touched before the time starts, as the attempts touch theirs in their set-up.
    for (u32 i = 0; run.by_offset && i < thread_count; i += 1) workers[i].buffer = (u8 *)calloc(1, PROBE_BUFFER_BYTES);
    double start = bench_now();
    MappedFile file = mapped_file_open(FileName{name, 1});
    run.file = &file;
    run.view = file.view;
    run.size = file.size;
    run.chunk_count = (file.size + PROBE_CHUNK_BYTES - 1) / PROBE_CHUNK_BYTES;
    for (u32 i = 0; i < thread_count; i += 1) {
        workers[i].run = &run;
        if (i == 0) continue;
        workers[i].thread = platform_thread_start(probe_worker_run, &workers[i], 1 << 20);
        if (workers[i].thread == PLATFORM_INVALID_HANDLE) fatal_last_error();
    }
    probe_worker_run(&workers[0]);
    u64 sum = 0;
    for (u32 i = 0; i < thread_count; i += 1) {
        if (i != 0) platform_thread_join(workers[i].thread);
        sum += workers[i].sum;
    }
    u64 size = file.size;
    mapped_file_close(&file);
    double seconds = bench_now() - start;
    printf("probe: %.6f s, %llu bytes, %.3f GB/s, kernel %s, sum %llu, threads %u%s\n", seconds,
           (unsigned long long)size, (double)size / seconds / 1e9, run.avx2 ? "avx2" : "sse2", (unsigned long long)sum,
           thread_count, run.by_offset ? ", by offset" : "");
    for (u32 i = 0; i < thread_count; i += 1) free(workers[i].buffer);
    free(workers);
    return 0;
}
