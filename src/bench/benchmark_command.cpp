#include "benchmark_command.h"

#include "../generate/station_table.h"
#include "../memory/format.h"
#include "../platform/console.h"
#include "../platform/processor_features.h"
#include "../timing/clock.h"
#include "benchmark_export.h"
#include "tool_version.h"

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

BenchmarkRequest benchmark_request_default() {
    BenchmarkRequest request = {};
    request.file = measurements_file;
    for (u32 index = 0; index < attempt_registry_size; index += 1) request.attempts[index] = index;
    request.attempt_count = attempt_registry_size;
    request.warmup_runs = BENCHMARK_WARMUP_RUNS;
    request.measured_runs = BENCHMARK_MEASURED_RUNS;
    return request;
}

// How the page cache holds the file as a run is about to begin, asked before
// the attempt takes its first stamp; the large folios only for an export. A
// file that cannot be opened is left to the attempt, which says why.
static PageCacheState benchmark_cache_state(FileName name, BenchmarkRecord *record, bool folios) {
    PageCacheState state = {};
    PlatformHandle file = platform_file_open_read(name.path);
    if (file == PLATFORM_INVALID_HANDLE) return state;
    u64 size;
    if (platform_file_size(file, &size)) {
        if (!record->file_size_known) {
            record->file_size_known = 1;
            record->file_bytes = size;
        }
        state = page_cache_state_of(file, size, folios);
    }
    platform_file_close(file);
    return state;
}

static void benchmark_record_begin(BenchmarkRecord *record, const BenchmarkRequest *request, u8 *brand) {
    *record = BenchmarkRecord{};
    record->warmup_runs = request->warmup_runs;
    record->measured_runs = request->measured_runs;
    record->processor = processor_brand(brand);
    record->processor_count = platform_processor_count();
    record->version = tool_version;
    u32 nanoseconds;
    platform_wall_clock(&record->date_seconds, &nanoseconds);
    record->file_path = slice_from_c_string(request->file.path);
    record->page_cache = request->page_cache;
}

u32 run_benchmark(Arena *arena, const BenchmarkRequest *request) {
    StringSlice summaries[ATTEMPT_REGISTRY_CAPACITY] = {};
    // Made before any run, so that a path that cannot be written is refused
    // before the benchmark rather than after it.
    PlatformHandle json = PLATFORM_INVALID_HANDLE;
    PlatformHandle csv = PLATFORM_INVALID_HANDLE;
    if (request->export_json.path) json = benchmark_export_create(request->export_json);
    if (request->export_csv.path) csv = benchmark_export_create(request->export_csv);
    bool exporting = request->export_json.path || request->export_csv.path;

    u8 brand[PROCESSOR_BRAND_SIZE];
    BenchmarkRecord record;
    benchmark_record_begin(&record, request, brand);
    tsc_frequency = calibrate_tsc(100);
    record.ticks_per_second = tsc_frequency;
    clock_warm_up();

    u32 runs = request->measured_runs;
    // An export needs every run of every attempt at the end; without one, each
    // attempt's runs are given back with it.
    AttemptTimings *kept_timings = 0;
    PageCacheState *kept_caches = 0;
    if (exporting) {
        kept_timings = (AttemptTimings *)arena_push(arena, sizeof(AttemptTimings) * runs * request->attempt_count);
        kept_caches = (PageCacheState *)arena_push(arena, sizeof(PageCacheState) * runs * request->attempt_count);
    }
    u32 uncached_runs = 0;
    // Every run of the benchmark, warm-ups included, for the page cache's mode.
    u32 run_number = 0;
    for (u32 place = 0; place < request->attempt_count; place += 1) {
        u32 index = request->attempts[place];
        const Attempt *attempt = &attempt_registry[index];
        int label_count = (int)attempt->label.count;
        const char *label = (const char *)attempt->label.bytes;
        ArenaScratch attempt_scratch = arena_scratch_begin(arena);
        AttemptTimings *measured_timings =
            exporting ? kept_timings + (u64)place * runs : (AttemptTimings *)arena_push(arena, sizeof(AttemptTimings) * runs);
        PageCacheState *caches = exporting ? kept_caches + (u64)place * runs
                                                : (PageCacheState *)arena_push(arena, sizeof(PageCacheState) * runs);

        AttemptTimings warmup_timings = {};
        for (u32 warmup = 0; warmup < request->warmup_runs; warmup += 1) {
            ArenaScratch scratch = arena_scratch_begin(arena);
            console_write(format_to_arena(arena, "%.*s - Warmup #%lu\n", label_count, label, (unsigned long)warmup));
            page_cache_before_run(arena, request->page_cache, request->file, run_number++);
            attempt_frame_run(arena, &warmup_timings, 1, attempt->work, request->file);
            arena_scratch_end(scratch);
        }

        for (u32 run = 0; run < runs; run += 1) {
            ArenaScratch scratch = arena_scratch_begin(arena);
            console_write(format_to_arena(arena, "%.*s - Benchmark Run #%lu\n", label_count, label, (unsigned long)run));
            page_cache_before_run(arena, request->page_cache, request->file, run_number++);
            caches[run] = benchmark_cache_state(request->file, &record, exporting);
            if (caches[run].known && caches[run].cached_bytes < caches[run].file_bytes) uncached_runs += 1;
            measured_timings[run] = AttemptTimings{};
            attempt_frame_run(arena, &measured_timings[run], 1, attempt->work, request->file);
            arena_scratch_end(scratch);
        }

        RunStatistics statistics;
        compute_run_statistics(&statistics, arena, measured_timings, runs);
        if (exporting) {
            BenchmarkAttemptRecord *entry = &record.attempts[place];
            entry->index = index;
            entry->label = attempt->label;
            entry->timings = measured_timings;
            entry->caches = caches;
            benchmark_record_statistics(arena, entry, runs);
            record.attempt_count = place + 1;
        }
        arena_scratch_end(attempt_scratch);

        // Made after the pop, so it stays allocated for the closing repeat.
        summaries[place] = benchmark_format_summary(arena, attempt->label, &statistics, tsc_frequency);
        console_write(summaries[place]);
    }
    console_write(SLICE_LITERAL("Benchmarks done!\n\n\n"));
    for (u32 place = 0; place < request->attempt_count; place += 1) console_write(summaries[place]);

    // Asked for, the reading from the disk needs no warning.
    if (uncached_runs != 0 && request->page_cache != PAGE_CACHE_COLD) {
        console_write_error(format_to_arena(
            arena,
            "Warning: %lu of %lu measured runs began with %s not wholly in the page cache, so their times include "
            "reading from the disk.\n",
            (unsigned long)uncached_runs, (unsigned long)(runs * request->attempt_count), request->file.path));
    }
    if (json != PLATFORM_INVALID_HANDLE) benchmark_export_write_json(arena, &record, json, request->export_json);
    if (csv != PLATFORM_INVALID_HANDLE) benchmark_export_write_csv(arena, &record, csv, request->export_csv);
    return 0;
}
