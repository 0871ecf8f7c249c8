// The JSON export of a benchmark from a record of given runs, read back by a
// JSON parser: every field of the schema, the statistics of each interval,
// the speed-ups, what is unknown as null, and texts of any bytes.
#include <gtest/gtest.h>
#include <string.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/benchmark_export.h"
#include "generate/replacement_file.h"
#include "platform/platform.h"
#include "temp_folder.h"

struct ExportFixture {
    std::vector<AttemptTimings> timings[2];
    std::vector<PageCacheState> caches[2];
    BenchmarkRecord record = {};
};

// Two attempts of three runs each: Attempt 03 (index 2) first, then Attempt 01,
// each run's reading, output and overall distinct. The path holds a quote, a
// backslash, a tab, a line feed, an é and a byte that is no UTF-8. The record
// points into the path, which must outlive it.
static void export_test_fixture(ExportFixture *fixture, const std::string &path) {
    const u64 overall[2][3] = {{300, 100, 200}, {900, 1200, 600}};
    const u32 indices[2] = {2, 0};
    const char *labels[2] = {"Attempt 03", "Attempt 01"};
    BenchmarkRecord *record = &fixture->record;
    record->warmup_runs = 4;
    record->measured_runs = 3;
    record->order = BENCHMARK_ORDER_INTERLEAVED;
    record->ticks_per_second = 1000;
    record->processor = SLICE_LITERAL("Test \"Processor\" 9000");
    record->processor_count = 7;
    record->version = "0123456789abcdef0123456789abcdef01234567";
    record->date_seconds = 1709251199;  // 2024-02-29T23:59:59Z
    record->file_path = slice_make((const u8 *)path.data(), (u32)path.size());
    record->file_size_known = 1;
    record->file_bytes = 4096;
    record->page_cache = PAGE_CACHE_SMALL;
    for (u32 place = 0; place < 2; place += 1) {
        fixture->timings[place].resize(3);
        fixture->caches[place].resize(3);
        for (u32 run = 0; run < 3; run += 1) {
            AttemptTimings *t = &fixture->timings[place][run];
            t->attempt_start = 10000;
            t->parse_start = t->attempt_start + 1;
            t->parse_end = t->parse_start + overall[place][run] / 2;
            t->output_start = t->parse_end;
            t->output_end = t->output_start + run + 1;
            t->attempt_end = t->attempt_start + overall[place][run];
        }
        // Whole, part and unknown, in that order; the large-folio share
        // unknown, three quarters of the sampled pages, and none cached.
        fixture->caches[place][0] = {1, 4096, 4096, 0, 0, 0};
        fixture->caches[place][1] = {1, 1024, 4096, 1, 4, 3};
        fixture->caches[place][2] = {0, 0, 4096, 1, 0, 0};
        BenchmarkAttemptRecord *attempt = &record->attempts[place];
        attempt->index = indices[place];
        attempt->label = slice_make((const u8 *)labels[place], 10);
        attempt->timings = fixture->timings[place].data();
        attempt->caches = fixture->caches[place].data();
    }
    record->attempt_count = 2;
    Arena *arena = arena_create(1 << 24, 8192, 32);
    for (u32 place = 0; place < 2; place += 1) benchmark_record_statistics(arena, &record->attempts[place], 3);
    platform_memory_release(arena, arena->reserved);
}

static nlohmann::json export_test_json(const BenchmarkRecord *record) {
    TempFolder folder;
    FileName name = {nullptr, 1};
    std::string path = folder.file("export.json");
    name.path = path.c_str();
    Arena *arena = arena_create(1 << 24, 8192, 32);
    ReplacementFile file = replacement_file_begin(arena, name);
    u64 before = arena_position(arena);
    benchmark_export_write_json(arena, record, file.handle, name);
    EXPECT_EQ(arena_position(arena), before);
    replacement_file_finish(&file);
    platform_memory_release(arena, arena->reserved);
    return nlohmann::json::parse(folder.read("export.json"));
}

TEST(BenchmarkExport, JsonHoldsEveryFieldOfTheSchema) {
    const std::string path = "dir\\with \"quote\"\tand\nline \xc3\xa9 \xff.txt";
    ExportFixture fixture;
    export_test_fixture(&fixture, path);
    nlohmann::json json = export_test_json(&fixture.record);

    EXPECT_EQ(json["schema_version"], 2);
    EXPECT_EQ(json["tool"]["name"], "stationbench");
    EXPECT_EQ(json["tool"]["version"], "0123456789abcdef0123456789abcdef01234567");
    EXPECT_EQ(json["date"], "2024-02-29T23:59:59Z");
    EXPECT_EQ(json["machine"]["processor"], "Test \"Processor\" 9000");
    EXPECT_EQ(json["machine"]["processor_count"], 7);
    EXPECT_EQ(json["machine"]["ticks_per_second"], 1000);
    // The byte that is no UTF-8 becomes U+FFFD; the rest comes back as it was.
    EXPECT_EQ(json["file"]["path"], "dir\\with \"quote\"\tand\nline \xc3\xa9 \xef\xbf\xbd.txt");
    EXPECT_EQ(json["file"]["bytes"], 4096);
    EXPECT_TRUE(json["file"]["lines"].is_null());
    EXPECT_EQ(json["page_cache"], "small");
    EXPECT_EQ(json["warmup_runs"], 4);
    EXPECT_EQ(json["measured_runs"], 3);
    EXPECT_EQ(json["order"], "interleaved");
    EXPECT_EQ(json["speedup_statistic"], "median overall");

    ASSERT_EQ(json["attempts"].size(), 2u);
    const nlohmann::json &third = json["attempts"][0];
    const nlohmann::json &first = json["attempts"][1];
    EXPECT_EQ(third["index"], 2);
    EXPECT_EQ(third["label"], "Attempt 03");
    EXPECT_EQ(first["index"], 0);
    ASSERT_EQ(third["runs"].size(), 3u);
    const nlohmann::json &run = third["runs"][1];
    EXPECT_EQ(run["run"], 1);
    EXPECT_EQ(run["overall"]["ticks"], 100);
    EXPECT_DOUBLE_EQ(run["overall"]["seconds"].get<double>(), 0.1);
    EXPECT_EQ(run["reading"]["ticks"], 50);
    EXPECT_EQ(run["output"]["ticks"], 2);
    EXPECT_DOUBLE_EQ(run["output"]["seconds"].get<double>(), 0.002);
    EXPECT_EQ(third["runs"][0]["cached"], true);
    EXPECT_DOUBLE_EQ(third["runs"][0]["cached_fraction"].get<double>(), 1.0);
    EXPECT_EQ(third["runs"][1]["cached"], false);
    EXPECT_DOUBLE_EQ(third["runs"][1]["cached_fraction"].get<double>(), 0.25);
    EXPECT_TRUE(third["runs"][2]["cached"].is_null());
    EXPECT_TRUE(third["runs"][2]["cached_fraction"].is_null());
    EXPECT_TRUE(third["runs"][0]["large_folio_fraction"].is_null());
    EXPECT_DOUBLE_EQ(third["runs"][1]["large_folio_fraction"].get<double>(), 0.75);
    EXPECT_DOUBLE_EQ(third["runs"][2]["large_folio_fraction"].get<double>(), 0.0);

    // Overall 300, 100, 200: sorted 100, 200, 300.
    const nlohmann::json &overall = third["statistics"]["overall"];
    EXPECT_EQ(overall["average"]["ticks"], 200);
    EXPECT_EQ(overall["min"]["ticks"], 100);
    EXPECT_EQ(overall["p25"]["ticks"], 100);
    EXPECT_EQ(overall["median"]["ticks"], 200);
    EXPECT_EQ(overall["p75"]["ticks"], 300);
    EXPECT_EQ(overall["p99"]["ticks"], 300);
    EXPECT_EQ(overall["max"]["ticks"], 300);
    EXPECT_NEAR(overall["standard_deviation"]["ticks"].get<double>(), 100.0, 1e-3);
    EXPECT_NEAR(overall["standard_deviation"]["seconds"].get<double>(), 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(overall["median"]["seconds"].get<double>(), 0.2);
    // Outputs of 1, 2 and 3 ticks.
    EXPECT_EQ(third["statistics"]["output"]["average"]["ticks"], 2);
    EXPECT_EQ(third["statistics"]["reading"]["max"]["ticks"], 150);
    for (const char *interval : {"reading", "output", "overall"}) {
        for (const char *statistic : {"average", "standard_deviation", "min", "p25", "median", "p75", "p99", "max"}) {
            EXPECT_TRUE(third["statistics"][interval][statistic]["seconds"].is_number()) << interval << statistic;
        }
    }

    // Medians 200 and 900: Attempt 01 is the slowest, and Attempt 03 4.5
    // times as fast as it.
    EXPECT_DOUBLE_EQ(third["speedup_over_attempt_01"].get<double>(), 4.5);
    EXPECT_DOUBLE_EQ(third["speedup_over_slowest"].get<double>(), 4.5);
    EXPECT_DOUBLE_EQ(first["speedup_over_attempt_01"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(first["speedup_over_slowest"].get<double>(), 1.0);
}

// What the tool cannot tell is null, never a made-up number: no Attempt 01 to
// compare with, no tick rate, no processor brand, no file size.
TEST(BenchmarkExport, JsonUnknownsAreNull) {
    const std::string path = "measurements.txt";
    ExportFixture fixture;
    export_test_fixture(&fixture, path);
    BenchmarkRecord *record = &fixture.record;
    record->attempt_count = 1;  // Attempt 03 alone
    record->ticks_per_second = 0;
    record->processor = slice_make(0, 0);
    record->file_size_known = 0;
    nlohmann::json json = export_test_json(record);
    EXPECT_TRUE(json["machine"]["processor"].is_null());
    EXPECT_TRUE(json["file"]["bytes"].is_null());
    const nlohmann::json &attempt = json["attempts"][0];
    EXPECT_TRUE(attempt["speedup_over_attempt_01"].is_null());
    EXPECT_DOUBLE_EQ(attempt["speedup_over_slowest"].get<double>(), 1.0);
    EXPECT_EQ(attempt["runs"][0]["overall"]["ticks"], 300);
    EXPECT_TRUE(attempt["runs"][0]["overall"]["seconds"].is_null());
    EXPECT_TRUE(attempt["statistics"]["overall"]["median"]["seconds"].is_null());
    EXPECT_TRUE(attempt["runs"][2]["cached"].is_null());
    EXPECT_TRUE(attempt["runs"][0]["large_folio_fraction"].is_null());
}

static std::string export_test_csv(const BenchmarkRecord *record) {
    TempFolder folder;
    std::string path = folder.file("export.csv");
    FileName name = {path.c_str(), 1};
    Arena *arena = arena_create(1 << 24, 8192, 32);
    ReplacementFile file = replacement_file_begin(arena, name);
    benchmark_export_write_csv(arena, record, file.handle, name);
    replacement_file_finish(&file);
    platform_memory_release(arena, arena->reserved);
    return folder.read("export.csv");
}

struct CsvFieldCase {
    const char *text;
    const char *field;  // as the CSV must hold it
};

// A text field is quoted when it holds a comma, a quote, a carriage return or a
// line feed, each alone, and left as it is otherwise: a carriage return left
// bare would end the row for a reader that takes CR, LF or CRLF as line ends.
TEST(BenchmarkExport, CsvQuotesWhatWouldCutAField) {
    const CsvFieldCase cases[] = {
        {"plain label", "plain label"},
        {"carriage\rreturn", "\"carriage\rreturn\""},
        {"\r", "\"\r\""},
        {"line\nfeed", "\"line\nfeed\""},
        {"com,ma", "\"com,ma\""},
        {"quo\"te", "\"quo\"\"te\""},
    };
    for (const CsvFieldCase &test_case : cases) {
        SCOPED_TRACE(test_case.text);
        ExportFixture fixture;
        const std::string path = test_case.text;
        export_test_fixture(&fixture, path);
        // The same text as the file's path and as the first attempt's label.
        fixture.record.attempts[0].label = slice_make((const u8 *)test_case.text, (u32)strlen(test_case.text));
        std::string csv = export_test_csv(&fixture.record);
        // Each of the first attempt's 3 runs and 8 statistics, its index 2
        // before the label and the row's kind after it.
        const std::string label = std::string(",2,") + test_case.field + ",";
        const std::string file = std::string(",") + test_case.field + ",4096,,";
        size_t labels = 0;
        size_t files = 0;
        for (size_t at = csv.find(label); at != std::string::npos; at = csv.find(label, at + 1)) labels += 1;
        for (size_t at = csv.find(file); at != std::string::npos; at = csv.find(file, at + 1)) files += 1;
        EXPECT_EQ(labels, 3u + 8u) << csv;
        EXPECT_EQ(files, 2u * (3u + 8u)) << csv;
    }
}

struct DateCase {
    u64 seconds;
    const char *date;
};

TEST(BenchmarkExport, DatesInUtc) {
    // The cases cover the epoch, the leap day of a century year divisible by 400, the two seconds
    // on either side of the end of a leap day, the last day of a year, and 2100, which has no leap
    // day: its March starts 59 days after its January. The last two also exceed a signed 32-bit
    // count of seconds.
    const DateCase cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {1709251199, "2024-02-29T23:59:59Z"},
        {1709251200, "2024-03-01T00:00:00Z"},
        {1798675200, "2026-12-31T00:00:00Z"},
        {4102444800, "2100-01-01T00:00:00Z"},
        {4107542400, "2100-03-01T00:00:00Z"},
    };
    Arena *arena = arena_create(1 << 20, 8192, 32);
    for (const DateCase &test_case : cases) {
        // The text is taken by its count and copied into a string while the arena is still alive.
        StringSlice date = benchmark_format_date(arena, test_case.seconds);
        EXPECT_EQ(std::string((const char *)date.bytes, date.count), test_case.date) << test_case.seconds;
    }
    platform_memory_release(arena, arena->reserved);
}
