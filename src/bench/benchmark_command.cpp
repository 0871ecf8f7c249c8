#include "benchmark_command.h"

#include "../generate/replacement_file.h"
#include "../generate/station_table.h"
#include "../memory/format.h"
#include "../platform/console.h"
#include "../platform/processor_features.h"
#include "../timing/clock.h"
#include "benchmark_export.h"
#include "tool_version.h"

const char *const benchmark_order_names[BENCHMARK_ORDER_COUNT] = {"grouped", "interleaved"};

StringSlice benchmark_format_summary(Arena *arena, StringSlice label, const RunStatistics *statistics,
                                     u64 ticks_per_second) {
    // One average shown in three units: 3,000,000 ticks at 3,000,000,000 per second print as 0.001
    // s, 1 ms and 1000 us.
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
    request.order = BENCHMARK_ORDER_GROUPED;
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
    record->order = request->order;
    record->processor = processor_brand(brand);
    record->processor_count = platform_processor_count();
    record->version = tool_version;
    u32 nanoseconds;
    platform_wall_clock(&record->date_seconds, &nanoseconds);
    record->file_path = slice_from_c_string(request->file.path);
    record->page_cache = request->page_cache;
}

// What every run of a benchmark reads and adds to: the request, the export's
// record, the runs that began with the file not wholly cached, and the number
// of every run of the benchmark so far, warm-ups included, in the order they
// ran, for the page cache's mode.
struct BenchmarkProgress {
    Arena *arena;
    const BenchmarkRequest *request;
    BenchmarkRecord *record;
    bool exporting;
    u32 uncached_runs;
    u32 run_number;
};

static void benchmark_warmup(BenchmarkProgress *progress, const Attempt *attempt, u32 warmup, AttemptTimings *timings) {
    Arena *arena = progress->arena;
    ArenaScratch scratch = arena_scratch_begin(arena);
    console_write(format_to_arena(arena, "%.*s - Warmup #%lu\n", (int)attempt->label.count,
                                  (const char *)attempt->label.bytes, (unsigned long)warmup));
    page_cache_before_run(arena, progress->request->page_cache, progress->request->file, progress->run_number++);
    attempt_frame_run(arena, timings, 1, attempt->work, progress->request->file);
    arena_scratch_end(scratch);
}

// One measured run into its timings, the page cache set and then asked first,
// outside every measured interval.
static void benchmark_measure(BenchmarkProgress *progress, const Attempt *attempt, u32 run, AttemptTimings *timings,
                              PageCacheState *cache) {
    Arena *arena = progress->arena;
    ArenaScratch scratch = arena_scratch_begin(arena);
    console_write(format_to_arena(arena, "%.*s - Benchmark Run #%lu\n", (int)attempt->label.count,
                                  (const char *)attempt->label.bytes, (unsigned long)run));
    page_cache_before_run(arena, progress->request->page_cache, progress->request->file, progress->run_number++);
    *cache = benchmark_cache_state(progress->request->file, progress->record, progress->exporting);
    if (cache->known && cache->cached_bytes < cache->file_bytes) progress->uncached_runs += 1;
    *timings = AttemptTimings{};
    attempt_frame_run(arena, timings, 1, attempt->work, progress->request->file);
    arena_scratch_end(scratch);
}

// The statistics of the attempt at this place, into the export's record when
// there is one; the arena goes back to the scratch, and then the summary line
// is made, so that it stays allocated for the closing repeat.
static StringSlice benchmark_finish(BenchmarkProgress *progress, ArenaScratch scratch, u32 place,
                                    const AttemptTimings *timings, const PageCacheState *caches) {
    Arena *arena = progress->arena;
    u32 index = progress->request->attempts[place];
    u32 runs = progress->request->measured_runs;
    RunStatistics statistics;
    compute_run_statistics(&statistics, arena, timings, runs);
    if (progress->exporting) {
        BenchmarkAttemptRecord *entry = &progress->record->attempts[place];
        entry->index = index;
        entry->label = attempt_registry[index].label;
        entry->timings = timings;
        entry->caches = caches;
        benchmark_record_statistics(arena, entry, runs);
        progress->record->attempt_count = place + 1;
    }
    arena_scratch_end(scratch);
    StringSlice summary = benchmark_format_summary(arena, attempt_registry[index].label, &statistics, tsc_frequency);
    console_write(summary);
    return summary;
}

// A file that cannot be opened for reading ends the process now, as the
// attempt's own opening would end it later.
static void benchmark_input_check(FileName name) {
    PlatformHandle file = platform_file_open_read(name.path);
    if (file == PLATFORM_INVALID_HANDLE) fatal_file_last_error(name);
    platform_file_close(file);
}

u32 run_benchmark(Arena *arena, const BenchmarkRequest *request) {
    StringSlice summaries[ATTEMPT_REGISTRY_CAPACITY] = {};
    bool exporting = request->export_json.path || request->export_csv.path;
    // The input first, then each export's partial file, all before any run:
    // a benchmark that cannot read its file, or an export that could not be
    // put in place, is refused before it rather than after it, and the
    // earlier exports stay as they were until the new ones are whole.
    ReplacementFile json = {};
    ReplacementFile csv = {};
    if (exporting) benchmark_input_check(request->file);
    if (request->export_json.path) json = replacement_file_begin(arena, request->export_json);
    if (request->export_csv.path) csv = replacement_file_begin(arena, request->export_csv);

    u8 brand[PROCESSOR_BRAND_SIZE];
    BenchmarkRecord record;
    benchmark_record_begin(&record, request, brand);
    tsc_frequency = calibrate_tsc(100);
    record.ticks_per_second = tsc_frequency;
    clock_warm_up();

    u32 runs = request->measured_runs;
    u32 attempts = request->attempt_count;
    BenchmarkProgress progress = {arena, request, &record, exporting, 0, 0};
    if (request->order == BENCHMARK_ORDER_INTERLEAVED) {
        // Every attempt's runs are needed until the last round, and stay below
        // the summaries, which come after it in the order of the attempts.
        AttemptTimings *timings = (AttemptTimings *)arena_push(arena, sizeof(AttemptTimings) * runs * attempts);
        PageCacheState *caches =
            (PageCacheState *)arena_push(arena, sizeof(PageCacheState) * runs * attempts);
        AttemptTimings warmup_timings = {};
        for (u32 warmup = 0; warmup < request->warmup_runs; warmup += 1) {
            for (u32 place = 0; place < attempts; place += 1) {
                benchmark_warmup(&progress, &attempt_registry[request->attempts[place]], warmup, &warmup_timings);
            }
        }
        for (u32 run = 0; run < runs; run += 1) {
            for (u32 place = 0; place < attempts; place += 1) {
                u64 at = (u64)place * runs + run;
                benchmark_measure(&progress, &attempt_registry[request->attempts[place]], run, &timings[at], &caches[at]);
            }
        }
        for (u32 place = 0; place < attempts; place += 1) {
            summaries[place] = benchmark_finish(&progress, arena_scratch_begin(arena), place,
                                                timings + (u64)place * runs, caches + (u64)place * runs);
        }
    } else {
        // An export needs every run of every attempt at the end; without one,
        // each attempt's runs are given back with it.
        AttemptTimings *kept_timings = 0;
        PageCacheState *kept_caches = 0;
        if (exporting) {
            kept_timings = (AttemptTimings *)arena_push(arena, sizeof(AttemptTimings) * runs * attempts);
            kept_caches = (PageCacheState *)arena_push(arena, sizeof(PageCacheState) * runs * attempts);
        }
        for (u32 place = 0; place < attempts; place += 1) {
            const Attempt *attempt = &attempt_registry[request->attempts[place]];
            ArenaScratch attempt_scratch = arena_scratch_begin(arena);
            AttemptTimings *timings = exporting ? kept_timings + (u64)place * runs
                                                : (AttemptTimings *)arena_push(arena, sizeof(AttemptTimings) * runs);
            PageCacheState *caches =
                exporting ? kept_caches + (u64)place * runs
                          : (PageCacheState *)arena_push(arena, sizeof(PageCacheState) * runs);
            AttemptTimings warmup_timings = {};
            for (u32 warmup = 0; warmup < request->warmup_runs; warmup += 1) {
                benchmark_warmup(&progress, attempt, warmup, &warmup_timings);
            }
            for (u32 run = 0; run < runs; run += 1) benchmark_measure(&progress, attempt, run, &timings[run], &caches[run]);
            summaries[place] = benchmark_finish(&progress, attempt_scratch, place, timings, caches);
        }
    }
    console_write(SLICE_LITERAL("Benchmarks done!\n\n\n"));
    for (u32 place = 0; place < attempts; place += 1) console_write(summaries[place]);

    u32 uncached_runs = progress.uncached_runs;
    // Asked for, the reading from the disk needs no warning.
    if (uncached_runs != 0 && request->page_cache != PAGE_CACHE_COLD) {
        console_write_error(format_to_arena(
            arena,
            "Warning: %lu of %lu measured runs began with %s not wholly in the page cache, so their times include "
            "reading from the disk.\n",
            (unsigned long)uncached_runs, (unsigned long)(runs * request->attempt_count), request->file.path));
    }
    // Both written whole before either takes its place, so that a failed
    // write leaves both earlier exports.
    if (request->export_json.path) benchmark_export_write_json(arena, &record, json.handle, request->export_json);
    if (request->export_csv.path) benchmark_export_write_csv(arena, &record, csv.handle, request->export_csv);
    if (request->export_json.path) replacement_file_finish(&json);
    if (request->export_csv.path) replacement_file_finish(&csv);
    return 0;
}
