/*
 * Turns a finished benchmark record into its JSON and CSV exports, and supplies the interval
 * statistics, speedup ratios and date text they need. Tick stamps of the measured runs become
 * durations, which benchmark_record_statistics condenses into the record; the two exporters read
 * those statistics and do not compute them, so it has to run for each attempt first. Both
 * exporters push their output through an ExportWriter, whose buffer lies in the caller's arena and
 * reaches the file when it fills up and once more at the end. Scratch scopes nest strictly: the
 * buffer belongs to the outermost one, and formatted pieces come and go above it.
 */
#include "benchmark_export.h"

#include "../memory/format.h"
#include "../timing/clock.h"

// ---- statistics and ratios ----------------------------------------------------

enum BenchmarkInterval : u32 {
    // The order sets the sequence of intervals in both exports. INTERVAL_NAMES and the CSV header,
    // which spells its columns out by hand, have to follow it.
    INTERVAL_READING,
    INTERVAL_OUTPUT,
    INTERVAL_OVERALL,
    INTERVAL_COUNT,
};

static const char *const INTERVAL_NAMES[INTERVAL_COUNT] = {"reading", "output", "overall"};

// The length of one interval in ticks. The subtraction is unsigned, so an end stamp below its
// start would wrap to a huge duration. Whatever is neither reading nor output counts as overall.
static u64 benchmark_interval(const AttemptTimings *timings, u32 interval) {
    if (interval == INTERVAL_READING) return timings->parse_end - timings->parse_start;
    if (interval == INTERVAL_OUTPUT) return timings->output_end - timings->output_start;
    return timings->attempt_end - timings->attempt_start;
}

static RunStatistics *benchmark_record_interval(BenchmarkAttemptRecord *attempt, u32 interval) {
    if (interval == INTERVAL_READING) return &attempt->reading;
    if (interval == INTERVAL_OUTPUT) return &attempt->output;
    return &attempt->overall;
}

// Casting const away lets both overloads share one mapping; nothing is written through the
// pointer, and the result is const again.
static const RunStatistics *benchmark_record_interval(const BenchmarkAttemptRecord *attempt, u32 interval) {
    return benchmark_record_interval((BenchmarkAttemptRecord *)attempt, interval);
}

// Needs at least measured_runs timings in the attempt. The intervals are handled one after
// another, each giving its durations back before the next, so the arena holds a single array at a
// time: 256 bytes for 32 runs.
void benchmark_record_statistics(Arena *arena, BenchmarkAttemptRecord *attempt, u32 measured_runs) {
    for (u32 interval = 0; interval < INTERVAL_COUNT; interval += 1) {
        ArenaScratch scratch = arena_scratch_begin(arena);
        u64 *durations = (u64 *)arena_push(arena, sizeof(u64) * measured_runs);
        for (u32 run = 0; run < measured_runs; run += 1) durations[run] = benchmark_interval(&attempt->timings[run], interval);
        // The results land in the record itself, not in the arena, so they outlive the scratch.
        run_statistics_of(benchmark_record_interval(attempt, interval), durations, measured_runs);
        arena_scratch_end(scratch);
    }
}

// The place in the record of the attempt with that registry index, or the
// attempt count when it did not run.
static u32 benchmark_record_place(const BenchmarkRecord *record, u32 registry_index) {
    u32 place = 0;
    while (place < record->attempt_count && record->attempts[place].index != registry_index) place += 1;
    // The attempt count is no valid place; benchmark_speedup recognises it as a missing reference.
    return place;
}

// The attempt with the largest median Overall; the first of equal ones.
static u32 benchmark_record_slowest(const BenchmarkRecord *record) {
    u32 slowest = 0;
    for (u32 place = 1; place < record->attempt_count; place += 1) {
        // The strict comparison keeps the earlier of equal medians: with 5, 9, 9 the result is
        // place 1. An empty record gives 0, which is then not a valid place.
        if (record->attempts[place].overall.median > record->attempts[slowest].overall.median) slowest = place;
    }
    return slowest;
}

// The reference's median Overall over the attempt's; false when there is no
// reference or the attempt's median is 0.
static bool benchmark_speedup(const BenchmarkRecord *record, u32 place, u32 reference, f64 *ratio) {
    // Also catches the "did not run" result of benchmark_record_place before it is used as an
    // array index.
    if (reference >= record->attempt_count) return false;
    u64 median = record->attempts[place].overall.median;
    // Both false returns leave the ratio unwritten, so callers set it beforehand. With a reference
    // median of 900 and an attempt median of 300 the ratio is 3.0: above 1 means faster than the
    // reference.
    if (median == 0) return false;
    *ratio = (f64)record->attempts[reference].overall.median / (f64)median;
    return true;
}

// ---- dates ----------------------------------------------------------------------

StringSlice benchmark_format_date(Arena *arena, u64 seconds) {
    // Days since 1970-01-01 to a civil date, in eras of 400 years counted from
    // 0000-03-01, so that a leap day comes last in its year.
    u64 days = seconds / 86400;
    u64 of_day = seconds % 86400;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01, and 146097 the days in 400
    // Gregorian years. For 2000-02-29, days is 11016 and shifted 730484, which gives era 4 and
    // day_of_era 146096, the last day of its era.
    u64 shifted = days + 719468;
    u64 era = shifted / 146097;
    u64 day_of_era = shifted - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives whole years. The last
    // term matters on the final day of an era alone: 146096 - 100 + 4 - 1 = 145999 gives year 399,
    // where 146000 would give 400, a year too many.
    u64 year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    // Counts from March 1 as 0. In the example, 146096 - (145635 + 99 - 3) = 365, the leap day at
    // the end of its year.
    u64 day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // From March on, month lengths repeat 31, 30, 31, 30, 31, which is 153 days in five months.
    // Day 30 gives 152 / 153 = 0, March; day 31 gives 157 / 153 = 1, April. Line for line, the
    // next step subtracts the month's first day: 31 - 31 + 1 = 1.
    u64 month_from_march = (5 * day_of_year + 2) / 153;
    u64 day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
    // Months 0 to 9 are March to December, 10 and 11 are January and February.
    u64 month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
    // January and February close a year that began in March, so they belong to the next civil
    // year: 399 + 1600 + 1 = 2000 in the example.
    u64 year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return format_to_arena(arena, "%04llu-%02llu-%02lluT%02llu:%02llu:%02lluZ", (unsigned long long)year,
                           (unsigned long long)month, (unsigned long long)day, (unsigned long long)(of_day / 3600),
                           (unsigned long long)(of_day / 60 % 60), (unsigned long long)(of_day % 60));
}

// ---- the file -------------------------------------------------------------------

enum : u64 { EXPORT_BUFFER_SIZE = 65536 };

// A buffered writer. The first used bytes of the buffer are waiting to be written, and used does
// not exceed EXPORT_BUFFER_SIZE.
struct ExportWriter {
    // Also serves the short-lived text of export_format, so it has to be the arena that holds the
    // buffer or one that lives as long.
    Arena *arena;
    PlatformHandle file;
    FileName name;
    u8 *buffer;  // EXPORT_BUFFER_SIZE bytes
    u64 used;
};

// Goes past the buffer, so anything still waiting there has to be flushed first to keep the bytes
// in order.
static void export_write_all(ExportWriter *writer, const u8 *bytes, u64 count) {
    fatal_file_write_all(writer->file, writer->name, bytes, count);
}

static void export_flush(ExportWriter *writer) {
    export_write_all(writer, writer->buffer, writer->used);
    writer->used = 0;
}

static void export_text(ExportWriter *writer, StringSlice text) {
    // Comparing the free space, rather than used plus the count, avoids an overflow. With 65000
    // bytes used and 600 to add, 536 are free, so the buffer is flushed and the text starts at its
    // beginning.
    if (EXPORT_BUFFER_SIZE - writer->used < text.count) export_flush(writer);
    // Text longer than the whole buffer is written directly. The flush above has then already
    // happened, since such text never fits the free space, so the order holds.
    if (text.count > EXPORT_BUFFER_SIZE) {
        export_write_all(writer, text.bytes, text.count);
        return;
    }
    for (u32 i = 0; i < text.count; i += 1) writer->buffer[writer->used + i] = text.bytes[i];
    writer->used += text.count;
}

static void export_format(ExportWriter *writer, const char *format, ...) {
    ArenaScratch scratch = arena_scratch_begin(writer->arena);
    va_list arguments;
    va_start(arguments, format);
    StringSlice text = format_to_arena_list(writer->arena, format, arguments);
    va_end(arguments);
    // Copies the text into the buffer or writes it out, so nothing refers to the scratch memory
    // when it is released.
    export_text(writer, text);
    arena_scratch_end(scratch);
}

// The slice points at the parameter, which is enough because a single byte is copied into the
// buffer before the call returns.
static void export_byte(ExportWriter *writer, u8 byte) { export_text(writer, slice_make(&byte, 1)); }

// The buffer stays in the arena after the return, so the caller opens a scratch before this call
// and closes it after export_end.
static ExportWriter export_begin(Arena *arena, PlatformHandle file, FileName name) {
    ExportWriter writer;
    writer.arena = arena;
    writer.file = file;
    writer.name = name;
    writer.buffer = (u8 *)arena_push(arena, EXPORT_BUFFER_SIZE);
    writer.used = 0;
    return writer;
}

// Without this the tail of the export would stay in the buffer. The file is left open.
static void export_end(ExportWriter *writer) { export_flush(writer); }

// ---- values -----------------------------------------------------------------------

// Seconds for ticks at the record's rate, with nine decimals: to the
// nanosecond, more than the counter's calibration is worth.
static void export_seconds(ExportWriter *writer, const BenchmarkRecord *record, f64 ticks, const char *none) {
    // Without a known rate there is nothing to divide by, so the caller's placeholder is written:
    // null in JSON, an empty field in CSV. At 10000000 ticks per second, 25 ticks become
    // 0.000002500.
    if (record->ticks_per_second == 0) {
        export_text(writer, slice_from_c_string(none));
        return;
    }
    export_format(writer, "%.9f", ticks / (f64)record->ticks_per_second);
}

// The length of the valid UTF-8 sequence at bytes, or 0 when none starts there.
static u32 export_utf8_length(const u8 *bytes, u32 remaining) {
    // Read before remaining is checked, so the caller has to have at least one byte left.
    u8 lead = bytes[0];
    if (lead < 0x80) return 1;
    u32 length;
    // The bounds of the second byte, which some lead bytes narrow. Later bytes take the full range
    // 80 to BF.
    u8 low = 0x80;
    u8 high = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // A smaller second byte would make an overlong form of a character that fits in two bytes;
        // the F0 case below does the same for three.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        // A continuation byte without a lead, C0, C1, or F5 and above.
        return 0;
    }
    // Has to come before the reads below, which would otherwise run past the end of a text cut off
    // inside a sequence.
    if (remaining < length) return 0;
    if (bytes[1] < low || bytes[1] > high) return 0;
    for (u32 i = 2; i < length; i += 1) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF) return 0;
    }
    return length;
}

// A JSON string: quotes, backslashes and control bytes escaped, valid UTF-8
// as it is, and each byte of anything else as U+FFFD, since a JSON text is
// Unicode.
static void export_json_string(ExportWriter *writer, StringSlice text) {
    export_byte(writer, '"');
    u32 i = 0;
    while (i < text.count) {
        u8 byte = text.bytes[i];
        if (byte == '"' || byte == '\\') {
            export_byte(writer, '\\');
            export_byte(writer, byte);
            i += 1;
            continue;
        }
        if (byte < 0x20) {
            export_format(writer, "\\u%04x", (unsigned)byte);
            i += 1;
            continue;
        }
        u32 length = export_utf8_length(text.bytes + i, text.count - i);
        if (length == 0) {
            export_text(writer, SLICE_LITERAL("\\ufffd"));
            i += 1;
            continue;
        }
        export_text(writer, slice_make(text.bytes + i, length));
        i += length;
    }
    export_byte(writer, '"');
}

// A CSV field: as it is, or in double quotes with its own doubled when it
// holds a comma, a quote or a line break.
static void export_csv_field(ExportWriter *writer, StringSlice text) {
    bool quoted = false;
    for (u32 i = 0; i < text.count; i += 1) {
        u8 byte = text.bytes[i];
        if (byte == ',' || byte == '"' || byte == '\r' || byte == '\n') quoted = true;
    }
    // An empty field stays empty, without quotes. Unlike the JSON strings, bytes that are not
    // valid UTF-8 pass through unchanged.
    if (!quoted) {
        export_text(writer, text);
        return;
    }
    export_byte(writer, '"');
    for (u32 i = 0; i < text.count; i += 1) {
        // The extra quote goes before the original one, so a"b is written as "a""b".
        if (text.bytes[i] == '"') export_byte(writer, '"');
        export_byte(writer, text.bytes[i]);
    }
    export_byte(writer, '"');
}

// ---- JSON -------------------------------------------------------------------------

static const char *const STATISTIC_NAMES[] = {"average", "standard_deviation", "min", "p25",
                                              "median",  "p75",                "p99", "max"};

// The statistic by its place in STATISTIC_NAMES, in whole ticks; the
// standard deviation (place 1) is the one that is not whole.
enum : u32 { STATISTIC_STANDARD_DEVIATION = 1 };

// The cases have to match the order of STATISTIC_NAMES. Place 1 would fall through to the maximum,
// so callers handle the standard deviation before they get here.
static u64 export_statistic(const RunStatistics *statistics, u32 which) {
    switch (which) {
        case 0: return statistics->average;
        case 2: return statistics->min;
        case 3: return statistics->p25;
        case 4: return statistics->median;
        case 5: return statistics->p75;
        case 6: return statistics->p99;
        default: return statistics->max;
    }
}

// Ticks are written as an exact integer; the conversion to f64 affects the seconds alone. With an
// unknown rate the object stays valid JSON, its seconds being null.
static void export_json_ticks(ExportWriter *writer, const BenchmarkRecord *record, u64 ticks) {
    export_format(writer, "{\"ticks\": %llu, \"seconds\": ", (unsigned long long)ticks);
    export_seconds(writer, record, (f64)ticks, "null");
    export_byte(writer, '}');
}

static void export_json_statistic(ExportWriter *writer, const BenchmarkRecord *record,
                                  const RunStatistics *statistics, u32 which) {
    if (which != STATISTIC_STANDARD_DEVIATION) {
        export_json_ticks(writer, record, export_statistic(statistics, which));
        return;
    }
    // Three decimals keep the fraction of a tick that the standard deviation can have.
    export_format(writer, "{\"ticks\": %.3f, \"seconds\": ", statistics->standard_deviation);
    export_seconds(writer, record, statistics->standard_deviation, "null");
    export_byte(writer, '}');
}

static void export_json_ratio(ExportWriter *writer, bool known, f64 ratio) {
    if (known) {
        export_format(writer, "%.6f", ratio);
    } else {
        export_text(writer, SLICE_LITERAL("null"));
    }
}

// The share of the file's bytes, of its size as the run began.
static f64 export_cached_fraction(const PageCacheState *cache) {
    // An empty file counts as wholly cached, which avoids 0 / 0 and agrees with the cached flag,
    // where 0 >= 0 holds.
    return cache->file_bytes == 0 ? 1.0 : (f64)cache->cached_bytes / (f64)cache->file_bytes;
}

// The share of the sampled cached pages that lie in large folios; none
// cached, none of them.
static f64 export_large_folio_fraction(const PageCacheState *cache) {
    return cache->folio_sampled == 0 ? 0.0 : (f64)cache->folio_large / (f64)cache->folio_sampled;
}

// Writes bare members without braces or an outer comma, which the caller supplies. Cached bytes
// and folios are known independently of each other, so either part can be null alone.
static void export_json_cache(ExportWriter *writer, const PageCacheState *cache) {
    if (!cache->known) {
        export_text(writer, SLICE_LITERAL("\"cached\": null, \"cached_fraction\": null"));
    } else {
        // The flag compares bytes, not the rounded fraction: 9999999 of 10000000 bytes is written
        // as 1.000000 and still gives false.
        export_format(writer, "\"cached\": %s, \"cached_fraction\": %.6f",
                      cache->cached_bytes >= cache->file_bytes ? "true" : "false", export_cached_fraction(cache));
    }
    if (!cache->folios_known) {
        export_text(writer, SLICE_LITERAL(", \"large_folio_fraction\": null"));
    } else {
        export_format(writer, ", \"large_folio_fraction\": %.6f", export_large_folio_fraction(cache));
    }
}

// Written front to back in one pass, with commas and braces placed by hand, so a member added here
// has to bring its own separator.
void benchmark_export_write_json(Arena *arena, const BenchmarkRecord *record, PlatformHandle file, FileName name) {
    ArenaScratch scratch = arena_scratch_begin(arena);
    ExportWriter writer = export_begin(arena, file, name);
    ExportWriter *w = &writer;
    export_format(w, "{\n  \"schema_version\": %lu,\n  \"tool\": {\"name\": \"stationbench\", \"version\": ",
                  (unsigned long)BENCHMARK_EXPORT_SCHEMA_VERSION);
    export_json_string(w, slice_from_c_string(record->version));
    export_text(w, SLICE_LITERAL("},\n  \"date\": "));
    {
        // The date is released as soon as it is written. The writer's buffer was pushed earlier
        // and lies below this scratch, so it is kept.
        ArenaScratch date_scratch = arena_scratch_begin(arena);
        export_json_string(w, benchmark_format_date(arena, record->date_seconds));
        arena_scratch_end(date_scratch);
    }
    export_text(w, SLICE_LITERAL(",\n  \"machine\": {\"processor\": "));
    if (record->processor.count != 0) {
        export_json_string(w, record->processor);
    } else {
        export_text(w, SLICE_LITERAL("null"));
    }
    export_format(w, ", \"processor_count\": %lu, \"ticks_per_second\": %llu},\n  \"file\": {\"path\": ",
                  (unsigned long)record->processor_count, (unsigned long long)record->ticks_per_second);
    export_json_string(w, record->file_path);
    if (record->file_size_known) {
        export_format(w, ", \"bytes\": %llu", (unsigned long long)record->file_bytes);
    } else {
        export_text(w, SLICE_LITERAL(", \"bytes\": null"));
    }
    // The line count is written as null whatever the file. The order and page cache mode index
    // their name tables directly, so both have to be valid enumerators.
    export_format(w,
                  ", \"lines\": null},\n  \"page_cache\": \"%s\",\n  \"warmup_runs\": %lu,\n  \"measured_runs\": %lu,\n"
                  "  \"order\": \"%s\",\n  \"speedup_statistic\": \"median overall\",\n  \"attempts\": [",
                  (const char *)page_cache_mode_words[record->page_cache].bytes, (unsigned long)record->warmup_runs,
                  (unsigned long)record->measured_runs, benchmark_order_names[record->order]);
    // Registry index 0 is the reference for speedup_over_attempt_01. When that attempt is not in
    // the record, the ratio becomes null for each attempt.
    u32 first = benchmark_record_place(record, 0);
    u32 slowest = benchmark_record_slowest(record);
    for (u32 place = 0; place < record->attempt_count; place += 1) {
        const BenchmarkAttemptRecord *attempt = &record->attempts[place];
        // The comma goes before each element but the first, as JSON allows none after the last.
        // The runs, intervals and statistics below follow the same pattern.
        export_format(w, "%s\n    {\n      \"index\": %lu,\n      \"label\": ", place == 0 ? "" : ",",
                      (unsigned long)attempt->index);
        export_json_string(w, attempt->label);
        export_text(w, SLICE_LITERAL(",\n      \"runs\": ["));
        for (u32 run = 0; run < record->measured_runs; run += 1) {
            export_format(w, "%s\n        {\"run\": %lu", run == 0 ? "" : ",", (unsigned long)run);
            for (u32 interval = 0; interval < INTERVAL_COUNT; interval += 1) {
                export_format(w, ", \"%s\": ", INTERVAL_NAMES[interval]);
                // The run's durations are taken from the tick stamps again, since the record keeps
                // statistics but no durations.
                export_json_ticks(w, record, benchmark_interval(&attempt->timings[run], interval));
            }
            export_text(w, SLICE_LITERAL(", "));
            export_json_cache(w, &attempt->caches[run]);
            export_byte(w, '}');
        }
        export_text(w, SLICE_LITERAL("\n      ],\n      \"statistics\": {"));
        for (u32 interval = 0; interval < INTERVAL_COUNT; interval += 1) {
            export_format(w, "%s\n        \"%s\": {", interval == 0 ? "" : ",", INTERVAL_NAMES[interval]);
            const RunStatistics *statistics = benchmark_record_interval(attempt, interval);
            for (u32 which = 0; which < ARRAY_COUNT(STATISTIC_NAMES); which += 1) {
                export_format(w, "%s\"%s\": ", which == 0 ? "" : ", ", STATISTIC_NAMES[which]);
                export_json_statistic(w, record, statistics, which);
            }
            export_byte(w, '}');
        }
        f64 over_first = 0;
        f64 over_slowest = 0;
        // The slowest attempt compared with itself gives 1.000000, or null if its median is 0.
        bool first_known = benchmark_speedup(record, place, first, &over_first);
        bool slowest_known = benchmark_speedup(record, place, slowest, &over_slowest);
        export_text(w, SLICE_LITERAL("\n      },\n      \"speedup_over_attempt_01\": "));
        export_json_ratio(w, first_known, over_first);
        export_text(w, SLICE_LITERAL(",\n      \"speedup_over_slowest\": "));
        export_json_ratio(w, slowest_known, over_slowest);
        export_text(w, SLICE_LITERAL("\n    }"));
    }
    export_text(w, SLICE_LITERAL("\n  ]\n}\n"));
    // Has to come before the scratch ends, because the bytes still to be written lie in it.
    export_end(w);
    arena_scratch_end(scratch);
}

// ---- CSV --------------------------------------------------------------------------

// The columns that every row repeats: the export, the machine, the file and
// the attempt.
static void export_csv_row_start(ExportWriter *w, const BenchmarkRecord *record, const BenchmarkAttemptRecord *attempt,
                                 StringSlice date) {
    // The row start ends with a comma, so the caller goes straight on with the row column.
    export_format(w, "%lu,", (unsigned long)BENCHMARK_EXPORT_SCHEMA_VERSION);
    export_csv_field(w, date);
    export_byte(w, ',');
    export_csv_field(w, slice_from_c_string(record->version));
    export_byte(w, ',');
    export_csv_field(w, record->processor);
    export_format(w, ",%lu,%llu,", (unsigned long)record->processor_count, (unsigned long long)record->ticks_per_second);
    export_csv_field(w, record->file_path);
    // An unknown size leaves its field empty but keeps both commas, so later columns do not shift.
    if (record->file_size_known) {
        export_format(w, ",%llu,", (unsigned long long)record->file_bytes);
    } else {
        export_text(w, SLICE_LITERAL(",,"));
    }
    // The leading comma closes the file_lines column, which is left empty in each row.
    export_format(w, ",%s,%lu,%lu,%s,%lu,", (const char *)page_cache_mode_words[record->page_cache].bytes,
                  (unsigned long)record->warmup_runs, (unsigned long)record->measured_runs,
                  benchmark_order_names[record->order], (unsigned long)attempt->index);
    export_csv_field(w, attempt->label);
    export_byte(w, ',');
}

// Begins with a comma and ends without one, so calls can be chained and the field before must not
// have written its own separator.
static void export_csv_ticks(ExportWriter *w, const BenchmarkRecord *record, u64 ticks) {
    export_format(w, ",%llu,", (unsigned long long)ticks);
    export_seconds(w, record, (f64)ticks, "");
}

static void export_csv_statistic(ExportWriter *w, const BenchmarkRecord *record, const RunStatistics *statistics,
                                 u32 which) {
    if (which != STATISTIC_STANDARD_DEVIATION) {
        export_csv_ticks(w, record, export_statistic(statistics, which));
        return;
    }
    export_format(w, ",%.3f,", statistics->standard_deviation);
    export_seconds(w, record, statistics->standard_deviation, "");
}

// Ends the row. An unknown ratio leaves an empty field where the JSON export has null.
static void export_csv_ratios(ExportWriter *w, bool first_known, f64 first, bool slowest_known, f64 slowest) {
    export_byte(w, ',');
    if (first_known) export_format(w, "%.6f", first);
    export_byte(w, ',');
    if (slowest_known) export_format(w, "%.6f", slowest);
    export_text(w, SLICE_LITERAL("\r\n"));
}

void benchmark_export_write_csv(Arena *arena, const BenchmarkRecord *record, PlatformHandle file, FileName name) {
    ArenaScratch scratch = arena_scratch_begin(arena);
    ExportWriter writer = export_begin(arena, file, name);
    ExportWriter *w = &writer;
    // Formatted once and kept in the outer scratch, because each row repeats it.
    StringSlice date = benchmark_format_date(arena, record->date_seconds);
    // These 28 columns have to match the pieces written below in number and order; nothing checks
    // them against each other.
    export_text(w, SLICE_LITERAL(
                       "schema_version,date,tool_version,processor,processor_count,ticks_per_second,file_path,"
                       "file_bytes,file_lines,page_cache,warmup_runs,measured_runs,order,attempt_index,attempt_label,"
                       "row,run,reading_ticks,reading_seconds,output_ticks,output_seconds,overall_ticks,overall_seconds,"
                       "cached,cached_fraction,large_folio_fraction,speedup_over_attempt_01,speedup_over_slowest\r\n"));
    u32 first = benchmark_record_place(record, 0);
    u32 slowest = benchmark_record_slowest(record);
    for (u32 place = 0; place < record->attempt_count; place += 1) {
        const BenchmarkAttemptRecord *attempt = &record->attempts[place];
        f64 over_first = 0;
        f64 over_slowest = 0;
        bool first_known = benchmark_speedup(record, place, first, &over_first);
        bool slowest_known = benchmark_speedup(record, place, slowest, &over_slowest);
        // An attempt gives one row per measured run and then one per statistic: with 32 runs, 32 +
        // 8 = 40 rows. The row column tells them apart, holding "run" or the statistic's name.
        for (u32 run = 0; run < record->measured_runs; run += 1) {
            export_csv_row_start(w, record, attempt, date);
            export_format(w, "run,%lu", (unsigned long)run);
            for (u32 interval = 0; interval < INTERVAL_COUNT; interval += 1) {
                export_csv_ticks(w, record, benchmark_interval(&attempt->timings[run], interval));
            }
            const PageCacheState *cache = &attempt->caches[run];
            if (cache->known) {
                export_format(w, ",%s,%.6f", cache->cached_bytes >= cache->file_bytes ? "true" : "false",
                              export_cached_fraction(cache));
            } else {
                // Two empty fields, cached and cached_fraction.
                export_text(w, SLICE_LITERAL(",,"));
            }
            if (cache->folios_known) {
                export_format(w, ",%.6f", export_large_folio_fraction(cache));
            } else {
                export_byte(w, ',');
            }
            export_csv_ratios(w, first_known, over_first, slowest_known, over_slowest);
        }
        for (u32 which = 0; which < ARRAY_COUNT(STATISTIC_NAMES); which += 1) {
            export_csv_row_start(w, record, attempt, date);
            // The comma after the name, together with the one that begins the first statistic,
            // leaves the run column empty.
            export_format(w, "%s,", STATISTIC_NAMES[which]);
            // Here a row holds one statistic across the three intervals, whereas the JSON export
            // nests the statistics inside each interval.
            for (u32 interval = 0; interval < INTERVAL_COUNT; interval += 1) {
                export_csv_statistic(w, record, benchmark_record_interval(attempt, interval), which);
            }
            // The page cache columns describe single runs, so the three of them stay empty here.
            export_text(w, SLICE_LITERAL(",,,"));
            export_csv_ratios(w, first_known, over_first, slowest_known, over_slowest);
        }
    }
    export_end(w);
    arena_scratch_end(scratch);
}
