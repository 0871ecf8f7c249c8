// stationbench_read_limit_probe [FILE]
//
// How fast one thread can read a mapped file at all: FILE (default
// measurements.txt in the current folder) is opened and mapped as the attempts
// map it, every byte is loaded and summed with AVX2 (SSE2 where the processor
// has no AVX2), and the file is released again. The time covers all of that,
// as an attempt's "Overall" covers its open, map, scan and release. One line:
//   probe: SECONDS s, BYTES bytes, GBS GB/s, kernel NAME, sum SUM
#include <stdio.h>
#include <time.h>

#include <immintrin.h>

#include "attempts/mapped_file.h"
#include "bench_process.h"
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

int main(int argc, char **argv) {
    const char *name = argc > 1 ? argv[1] : "measurements.txt";
    bench_process_start(argc, argv);
    bool avx2 = (processor_features() & PROCESSOR_FEATURE_AVX2) != 0;
    double start = bench_now();
    MappedFile file = mapped_file_open(name);
    u64 sum = avx2 ? probe_sum_avx2(file.view, file.size) : probe_sum_sse2(file.view, file.size);
    u64 size = file.size;
    mapped_file_close(&file);
    double seconds = bench_now() - start;
    printf("probe: %.6f s, %llu bytes, %.3f GB/s, kernel %s, sum %llu\n", seconds, (unsigned long long)size,
           (double)size / seconds / 1e9, avx2 ? "avx2" : "sse2", (unsigned long long)sum);
    return 0;
}
