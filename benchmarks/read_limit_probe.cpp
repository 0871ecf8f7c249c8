// stationbench_read_limit_probe [FILE]
//
// How fast the processors of this process's affinity mask can read a mapped
// file at all: FILE (default measurements.txt in the current folder) is opened
// and mapped as the attempts map it; one thread per processor (the calling
// thread among them) takes 16 MiB chunks from a shared counter, as Attempt 03
// does, loads and sums every byte with AVX2 (SSE2 where the processor has no
// AVX2), and drops the chunk's pages as Attempt 03 does; then the file is
// released. The time covers all of that, as an attempt's "Overall" covers its
// open, map, scan and release. Pinned to one processor (taskset -c N) it is
// the read limit of one thread. One line:
//   probe: SECONDS s, BYTES bytes, GBS GB/s, kernel NAME, sum SUM, threads N
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <immintrin.h>

#include "attempts/shared/mapped_file.h"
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

struct ProbeRun {
    const u8 *view;
    u64 size;
    u64 chunk_count;
    bool avx2;
    u64 next_chunk;  // shared
};

struct ProbeWorker {
    ProbeRun *run;
    u64 sum;
    PlatformHandle thread;
};

// Calls nothing of the C library: the thread is the platform layer's own.
static void probe_worker_run(void *argument) {
    ProbeWorker *worker = (ProbeWorker *)argument;
    ProbeRun *run = worker->run;
    for (;;) {
        u64 chunk = __atomic_fetch_add(&run->next_chunk, 1, __ATOMIC_RELAXED);
        if (chunk >= run->chunk_count) return;
        u64 begin = chunk * PROBE_CHUNK_BYTES;
        u64 size = run->size - begin < PROBE_CHUNK_BYTES ? run->size - begin : PROBE_CHUNK_BYTES;
        const u8 *bytes = run->view + begin;
        worker->sum += run->avx2 ? probe_sum_avx2(bytes, size) : probe_sum_sse2(bytes, size);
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
    double start = bench_now();
    MappedFile file = mapped_file_open(FileName{name, 1});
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
    printf("probe: %.6f s, %llu bytes, %.3f GB/s, kernel %s, sum %llu, threads %u\n", seconds, (unsigned long long)size,
           (double)size / seconds / 1e9, run.avx2 ? "avx2" : "sse2", (unsigned long long)sum, thread_count);
    free(workers);
    return 0;
}
