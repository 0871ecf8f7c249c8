// What a benchmark measured, for other programs: JSON and CSV in the schema
// of doc/benchmark-export.md, written by the tool's own file calls.
#pragma once

#include "../attempts/frame/attempt_timings.h"
#include "../memory/arena.h"
#include "../platform/console.h"
#include "attempt_registry.h"
#include "benchmark_command.h"
#include "page_cache.h"
#include "run_statistics.h"

enum : u32 { BENCHMARK_EXPORT_SCHEMA_VERSION = 2 };

struct BenchmarkAttemptRecord {
    u32 index;                          // in the registry
    StringSlice label;
    const AttemptTimings *timings;      // the measured runs', in order
    const PageCacheState *caches;       // one per measured run, as it began
    RunStatistics reading;
    RunStatistics output;
    RunStatistics overall;
};

struct BenchmarkRecord {
    u32 warmup_runs;
    u32 measured_runs;
    BenchmarkOrder order;
    u64 ticks_per_second;
    StringSlice processor;  // the brand string; empty when unknown
    u32 processor_count;    // of the affinity mask
    const char *version;    // tool_version
    u64 date_seconds;       // UTC, since 1970, when the benchmark began
    StringSlice file_path;  // as given to the system
    u32 file_size_known;
    u64 file_bytes;
    PageCacheMode page_cache;  // as the command was asked
    BenchmarkAttemptRecord attempts[ATTEMPT_REGISTRY_CAPACITY];
    u32 attempt_count;
};

// The statistics of each interval of the attempt's runs; the arena is back
// where it was afterwards.
void benchmark_record_statistics(Arena *arena, BenchmarkAttemptRecord *attempt, u32 measured_runs);

// "YYYY-MM-DDThh:mm:ssZ" for seconds since 1970 in UTC, in the arena.
StringSlice benchmark_format_date(Arena *arena, u64 seconds);

// Write the whole export into the file, the partial file of a replacement
// (replacement_file.h) that the caller puts in place afterwards. A failed
// write ends the process naming the export's path, and the partial files are
// removed. The arena is back where it was afterwards.
void benchmark_export_write_json(Arena *arena, const BenchmarkRecord *record, PlatformHandle file, FileName name);
void benchmark_export_write_csv(Arena *arena, const BenchmarkRecord *record, PlatformHandle file, FileName name);
