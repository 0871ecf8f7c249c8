#include "run_statistics.h"

#include <emmintrin.h>

// Moves the value at root down until neither child is larger: the heap of
// heap sort, its largest value at index 0.
static void run_statistics_sift(u64 *values, u32 root, u32 count) {
    u64 value = values[root];
    for (;;) {
        u32 child = root * 2 + 1;
        if (child >= count) break;
        if (child + 1 < count && values[child + 1] > values[child]) child += 1;
        if (values[child] <= value) break;
        values[root] = values[child];
        root = child;
    }
    values[root] = value;
}

// Heap sort: in place, in N log N for a million runs as for 32. Equal
// durations cannot be told apart, so the order it leaves is the only one.
static void run_statistics_sort(u64 *values, u32 count) {
    for (u32 root = count / 2; root > 0; root -= 1) run_statistics_sift(values, root - 1, count);
    for (u32 end = count; end > 1; end -= 1) {
        u64 largest = values[0];
        values[0] = values[end - 1];
        values[end - 1] = largest;
        run_statistics_sift(values, 0, end - 1);
    }
}

// floor(percent × count ÷ 100) in integers, exact for every count.
static u32 run_statistics_index(u32 count, u64 percent) {
    u64 index = (u64)count * percent / 100;
    return index < count ? (u32)index : count - 1;
}

RunStatistics *run_statistics_of(RunStatistics *out, u64 *durations, u32 count) {
    u64 sum = 0;
    f64 exact_sum = 0;
    for (u32 run = 0; run < count; run += 1) {
        sum += durations[run];
        exact_sum += (f64)durations[run];
    }
    run_statistics_sort(durations, count);
    out->average = sum / count;
    out->min = durations[0];
    out->p25 = durations[run_statistics_index(count, 25)];
    out->median = durations[run_statistics_index(count, 50)];
    out->p75 = durations[run_statistics_index(count, 75)];
    out->p99 = durations[run_statistics_index(count, 99)];
    out->max = durations[count - 1];
    // About the mean of the doubles, not the rounded-down average.
    f64 mean = exact_sum / (f64)count;
    f64 squares = 0;
    for (u32 run = 0; run < count; run += 1) {
        f64 deviation = (f64)durations[run] - mean;
        squares += deviation * deviation;
    }
    f64 variance = count > 1 ? squares / (f64)(count - 1) : 0.0;
    out->standard_deviation = _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(variance)));
    return out;
}

RunStatistics *compute_run_statistics(RunStatistics *out, Arena *arena, const AttemptTimings *timings, u32 count) {
    u64 *durations = arena_push_array(arena, u64, count);
    for (u32 run = 0; run < count; run += 1) durations[run] = timings[run].attempt_end - timings[run].attempt_start;
    return run_statistics_of(out, durations, count);
}
