#include "run_statistics.h"

// The shift and the percentile indices below hold for 32 runs only.
static_assert(BENCHMARK_MEASURED_RUNS == 32, "average and percentiles assume 32 runs");

RunStatistics *compute_run_statistics(RunStatistics *out, Arena *arena, const AttemptTimings *timings) {
    u64 *sorted = (u64 *)arena_push(arena, sizeof(u64) * BENCHMARK_MEASURED_RUNS);
    u64 sum = 0;
    for (u32 run = 0; run < BENCHMARK_MEASURED_RUNS; run += 1) {
        u64 duration = timings[run].attempt_end - timings[run].attempt_start;
        sum += duration;
        // Insertion into the sorted prefix; an equal duration goes after its equals.
        u32 place = 0;
        while (place < run && sorted[place] <= duration) place += 1;
        for (u32 index = run; index > place; index -= 1) sorted[index] = sorted[index - 1];
        sorted[place] = duration;
    }
    out->average = sum >> 5;
    out->min = sorted[0];
    out->p25 = sorted[8];
    out->median = sorted[16];
    out->p75 = sorted[24];
    out->p99 = sorted[31];
    out->max = sorted[31];
    return out;
}
