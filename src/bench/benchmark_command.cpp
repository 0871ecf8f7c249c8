#include "benchmark_command.h"

#include "../memory/format.h"
#include "../platform/console.h"
#include "../timing/clock.h"
#include "attempt_registry.h"
#include "run_statistics.h"

StringSlice benchmark_format_summary(Arena *arena, StringSlice label, const RunStatistics *statistics,
                                     u64 ticks_per_second) {
    f64 seconds = clock_seconds(statistics->average, ticks_per_second);
    f64 milliseconds = seconds * 1000.0;
    f64 microseconds = milliseconds * 1000.0;
    return format_to_arena(
        arena,
        "%.*s - Average %$.5llu ticks (%fs - %fms - %fus)(min: %$.5llu, 25%%: %$.5llu, median: %$.5llu, 75%%: "
        "%$.5llu, 99%%: %$.5llu, max: %$.5llu)\n",
        (int)label.count, (const char *)label.bytes, (unsigned long long)statistics->average, seconds, milliseconds,
        microseconds, (unsigned long long)statistics->min, (unsigned long long)statistics->p25,
        (unsigned long long)statistics->median, (unsigned long long)statistics->p75,
        (unsigned long long)statistics->p99, (unsigned long long)statistics->max);
}

u32 run_benchmark(Arena *arena) {
    StringSlice summaries[ATTEMPT_REGISTRY_CAPACITY] = {};
    tsc_frequency = calibrate_tsc(100);
    clock_warm_up();
    for (u32 attempt_index = 0; attempt_index < attempt_registry_size; attempt_index += 1) {
        const Attempt *attempt = &attempt_registry[attempt_index];
        int label_count = (int)attempt->label.count;
        const char *label = (const char *)attempt->label.bytes;
        ArenaScratch attempt_scratch = arena_scratch_begin(arena);

        AttemptTimings warmup_timings = {};
        for (u32 warmup = 0; warmup < BENCHMARK_WARMUP_RUNS; warmup += 1) {
            ArenaScratch scratch = arena_scratch_begin(arena);
            console_write(format_to_arena(arena, "%.*s - Warmup #%lu\n", label_count, label, (unsigned long)warmup));
            attempt_frame_run(arena, &warmup_timings, 1, attempt->work);
            arena_scratch_end(scratch);
        }

        AttemptTimings measured_timings[BENCHMARK_MEASURED_RUNS] = {};
        for (u32 run = 0; run < BENCHMARK_MEASURED_RUNS; run += 1) {
            ArenaScratch scratch = arena_scratch_begin(arena);
            console_write(format_to_arena(arena, "%.*s - Benchmark Run #%lu\n", label_count, label, (unsigned long)run));
            attempt_frame_run(arena, &measured_timings[run], 1, attempt->work);
            arena_scratch_end(scratch);
        }

        RunStatistics statistics;
        compute_run_statistics(&statistics, arena, measured_timings);
        arena_scratch_end(attempt_scratch);

        // Made after the pop, so it stays allocated for the closing repeat.
        summaries[attempt_index] = benchmark_format_summary(arena, attempt->label, &statistics, tsc_frequency);
        console_write(summaries[attempt_index]);
    }
    console_write(SLICE_LITERAL("Benchmarks done!\n\n\n"));
    for (u32 attempt_index = 0; attempt_index < attempt_registry_size; attempt_index += 1) {
        console_write(summaries[attempt_index]);
    }
    return 0;
}
