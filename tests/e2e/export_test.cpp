// The benchmark's exports end to end: a real benchmark of two attempts on a
// small file, its JSON read by nlohmann's parser and its CSV by libcsv. Each
// field holds what the run was, the statistics follow from the runs by the
// stated rules, and the two exports and the summary lines agree.
#include <csv.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "tool_process.h"

typedef std::vector<std::vector<std::string>> CsvRows;

struct CsvReading {
    CsvRows rows;
    std::vector<std::string> row;
};

static CsvRows export_test_read_csv(const std::string &text) {
    csv_parser parser;
    EXPECT_EQ(csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI), 0);
    // Spaces are data, not padding to trim.
    csv_set_space_func(&parser, [](unsigned char) { return 0; });
    CsvReading reading;
    auto field = [](void *bytes, size_t count, void *data) {
        ((CsvReading *)data)->row.emplace_back((const char *)bytes, count);
    };
    auto end = [](int, void *data) {
        CsvReading *state = (CsvReading *)data;
        state->rows.push_back(state->row);
        state->row.clear();
    };
    EXPECT_EQ(csv_parse(&parser, text.data(), text.size(), field, end, &reading), text.size())
        << csv_strerror(csv_error(&parser));
    EXPECT_EQ(csv_fini(&parser, field, end, &reading), 0);
    csv_free(&parser);
    return reading.rows;
}

static const char *const INTERVALS[] = {"reading", "output", "overall"};
static const char *const STATISTICS[] = {"average", "standard_deviation", "min", "p25",
                                         "median",  "p75",                "p99", "max"};

// A JSON number and a CSV field for the same value, which the tool printed
// with the same digits.
static void export_test_same_number(const nlohmann::json &number, const std::string &field) {
    if (number.is_null()) {
        EXPECT_EQ(field, "");
    } else if (number.is_number_unsigned()) {
        EXPECT_EQ(field, std::to_string(number.get<uint64_t>()));
    } else {
        EXPECT_DOUBLE_EQ(std::stod(field), number.get<double>());
    }
}

TEST(BenchmarkExportEndToEnd, JsonAndCsvHoldWhatTheRunsWere) {
    const std::vector<std::string> &labels = tool_attempt_labels();
    ASSERT_GE(labels.size(), 2u);
    // A comma, a quote on Linux and spaces, which CSV must quote and JSON escape.
    const std::string name = tool_is_windows() ? "data, here.txt" : "data, \"here\".txt";
    TempFolder folder;
    ToolResult made = tool_run({"generate", "--lines", "5000", "--state", "7", "--file", name}, folder.path);
    ASSERT_EQ(made.exit_code, 0u) << made.out << made.err;
    const uint64_t bytes = std::filesystem::file_size(folder.file(name));

    time_t before = time(nullptr);
    ToolResult result = tool_run({"benchmark", "--file", name, "--attempts", "1,0", "--runs", "5", "--warmups", "1",
                                  "--export-json", "e.json", "--export-csv", "e.csv"},
                                 folder.path);
    time_t after = time(nullptr);
    ASSERT_EQ(result.exit_code, 0u) << result.out << result.err;
    nlohmann::json json = nlohmann::json::parse(folder.read("e.json"));

    EXPECT_EQ(json["schema_version"], 2);
    EXPECT_EQ(json["tool"]["name"], "stationbench");
    EXPECT_TRUE(std::regex_match(json["tool"]["version"].get<std::string>(),
                                 std::regex("[0-9a-f]{40}(-modified)?|unknown")))
        << json["tool"]["version"];
    // The version command prints the same.
    EXPECT_EQ(tool_run({"version"}, folder.path).out, json["tool"]["version"].get<std::string>() + "\n");
    // The date, in UTC, is when the benchmark ran.
    std::tm date = {};
    ASSERT_TRUE(strptime(json["date"].get<std::string>().c_str(), "%Y-%m-%dT%H:%M:%SZ", &date)) << json["date"];
    time_t when = timegm(&date);
    EXPECT_GE(when, before - 1);
    EXPECT_LE(when, after + 1);
    EXPECT_GE(json["machine"]["processor_count"].get<int>(), 1);
    EXPECT_TRUE(json["machine"]["processor"].is_string() || json["machine"]["processor"].is_null());
    const double rate = json["machine"]["ticks_per_second"].get<double>();
    EXPECT_GT(rate, 0);
    EXPECT_EQ(json["file"]["path"], tool_argument_text(name));
    EXPECT_EQ(json["file"]["bytes"], bytes);
    EXPECT_TRUE(json["file"]["lines"].is_null());
    EXPECT_EQ(json["page_cache"], "as-is");
    EXPECT_EQ(json["warmup_runs"], 1);
    EXPECT_EQ(json["measured_runs"], 5);
    EXPECT_EQ(json["order"], "grouped");

    // In the order asked for, each with its runs and statistics.
    const nlohmann::json &attempts = json["attempts"];
    ASSERT_EQ(attempts.size(), 2u);
    EXPECT_EQ(attempts[0]["index"], 1);
    EXPECT_EQ(attempts[0]["label"], labels[1]);
    EXPECT_EQ(attempts[1]["index"], 0);
    EXPECT_EQ(attempts[1]["label"], labels[0]);
    unsigned uncached = 0;
    std::map<int, double> medians;
    for (const nlohmann::json &attempt : attempts) {
        SCOPED_TRACE(attempt["label"].get<std::string>());
        ASSERT_EQ(attempt["runs"].size(), 5u);
        for (const char *interval : INTERVALS) {
            SCOPED_TRACE(interval);
            std::vector<uint64_t> ticks;
            for (size_t run = 0; run < 5; run += 1) {
                const nlohmann::json &entry = attempt["runs"][run];
                EXPECT_EQ(entry["run"], run);
                ticks.push_back(entry[interval]["ticks"].get<uint64_t>());
                EXPECT_NEAR(entry[interval]["seconds"].get<double>(), (double)ticks.back() / rate, 1e-9);
            }
            // Sorted, the percentiles at floor(fraction × 5): 1, 2, 3 and 4.
            std::vector<uint64_t> sorted = ticks;
            std::sort(sorted.begin(), sorted.end());
            uint64_t sum = 0;
            for (uint64_t value : ticks) sum += value;
            const nlohmann::json &statistics = attempt["statistics"][interval];
            EXPECT_EQ(statistics["average"]["ticks"], sum / 5);
            EXPECT_EQ(statistics["min"]["ticks"], sorted[0]);
            EXPECT_EQ(statistics["p25"]["ticks"], sorted[1]);
            EXPECT_EQ(statistics["median"]["ticks"], sorted[2]);
            EXPECT_EQ(statistics["p75"]["ticks"], sorted[3]);
            EXPECT_EQ(statistics["p99"]["ticks"], sorted[4]);
            EXPECT_EQ(statistics["max"]["ticks"], sorted[4]);
            double mean = (double)sum / 5;
            double squares = 0;
            for (uint64_t value : ticks) squares += ((double)value - mean) * ((double)value - mean);
            EXPECT_NEAR(statistics["standard_deviation"]["ticks"].get<double>(), std::sqrt(squares / 4), 0.01);
        }
        medians[attempt["index"].get<int>()] = attempt["statistics"]["overall"]["median"]["ticks"].get<double>();
        for (const nlohmann::json &entry : attempt["runs"]) {
            if (tool_is_windows()) {
                // The system does not tell.
                EXPECT_TRUE(entry["cached"].is_null());
                EXPECT_TRUE(entry["cached_fraction"].is_null());
                EXPECT_TRUE(entry["large_folio_fraction"].is_null());
                continue;
            }
            ASSERT_TRUE(entry["cached"].is_boolean());
            double fraction = entry["cached_fraction"].get<double>();
            EXPECT_EQ(entry["cached"].get<bool>(), fraction == 1.0);
            EXPECT_GE(fraction, 0.0);
            EXPECT_LE(fraction, 1.0);
            if (!entry["cached"].get<bool>()) uncached += 1;
            // Known to root alone.
            if (geteuid() == 0) {
                double large = entry["large_folio_fraction"].get<double>();
                EXPECT_GE(large, 0.0);
                EXPECT_LE(large, 1.0);
            } else {
                EXPECT_TRUE(entry["large_folio_fraction"].is_null());
            }
        }
    }
    // The ratios of the median Overall durations.
    double slowest = std::max(medians[0], medians[1]);
    for (const nlohmann::json &attempt : attempts) {
        double median = medians[attempt["index"].get<int>()];
        EXPECT_NEAR(attempt["speedup_over_attempt_01"].get<double>(), medians[0] / median, 1e-5);
        EXPECT_NEAR(attempt["speedup_over_slowest"].get<double>(), slowest / median, 1e-5);
    }

    // Standard error says so exactly when a run began without the whole file
    // in the page cache.
    if (uncached == 0) {
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_EQ(result.err, "Warning: " + std::to_string(uncached) + " of 10 measured runs began with " + name +
                                  " not wholly in the page cache, so their times include reading from the disk.\n");
    }

    // The summary lines' seconds are the averages' seconds.
    std::regex summary("(.+) - Average [^(]+\\(([0-9.]+)s - ");
    for (size_t place = 0; place < 2; place += 1) {
        std::smatch match;
        std::string label = attempts[place]["label"];
        size_t at = result.out.find(label + " - Average");
        ASSERT_NE(at, std::string::npos);
        std::string line = result.out.substr(at, result.out.find('\n', at) - at);
        ASSERT_TRUE(std::regex_search(line, match, summary)) << line;
        EXPECT_NEAR(std::stod(match[2]), attempts[place]["statistics"]["overall"]["average"]["seconds"].get<double>(),
                    1e-6);
    }

    // The CSV: one table with the header's columns, a row per run and per
    // statistic of each attempt, and every value as in the JSON.
    CsvRows rows = export_test_read_csv(folder.read("e.csv"));
    const std::vector<std::string> header = {
        "schema_version", "date",          "tool_version",   "processor",     "processor_count",
        "ticks_per_second", "file_path",   "file_bytes",     "file_lines",    "page_cache",
        "warmup_runs",    "measured_runs", "order",          "attempt_index", "attempt_label",
        "row",            "run",           "reading_ticks",  "reading_seconds", "output_ticks",
        "output_seconds", "overall_ticks", "overall_seconds", "cached",      "cached_fraction",
        "large_folio_fraction", "speedup_over_attempt_01", "speedup_over_slowest",
    };
    ASSERT_EQ(rows.size(), 1u + 2 * (5 + 8));
    EXPECT_EQ(rows[0], header);
    std::map<std::string, size_t> column;
    for (size_t i = 0; i < header.size(); i += 1) column[header[i]] = i;
    for (size_t r = 1; r < rows.size(); r += 1) {
        const std::vector<std::string> &row = rows[r];
        SCOPED_TRACE(r);
        ASSERT_EQ(row.size(), header.size());
        EXPECT_EQ(row[column["schema_version"]], "2");
        EXPECT_EQ(row[column["date"]], json["date"]);
        EXPECT_EQ(row[column["tool_version"]], json["tool"]["version"]);
        EXPECT_EQ(row[column["processor"]], json["machine"]["processor"].is_null() ? "" : json["machine"]["processor"]);
        EXPECT_EQ(row[column["processor_count"]], std::to_string(json["machine"]["processor_count"].get<int>()));
        export_test_same_number(json["machine"]["ticks_per_second"], row[column["ticks_per_second"]]);
        EXPECT_EQ(row[column["file_path"]], tool_argument_text(name));
        EXPECT_EQ(row[column["file_bytes"]], std::to_string(bytes));
        EXPECT_EQ(row[column["file_lines"]], "");
        EXPECT_EQ(row[column["page_cache"]], "as-is");
        EXPECT_EQ(row[column["warmup_runs"]], "1");
        EXPECT_EQ(row[column["measured_runs"]], "5");
        EXPECT_EQ(row[column["order"]], "grouped");
        size_t place = (r - 1) / 13;
        const nlohmann::json &attempt = attempts[place];
        EXPECT_EQ(row[column["attempt_index"]], std::to_string(attempt["index"].get<int>()));
        EXPECT_EQ(row[column["attempt_label"]], attempt["label"]);
        export_test_same_number(attempt["speedup_over_attempt_01"], row[column["speedup_over_attempt_01"]]);
        export_test_same_number(attempt["speedup_over_slowest"], row[column["speedup_over_slowest"]]);
        size_t within = (r - 1) % 13;
        if (within < 5) {
            const nlohmann::json &entry = attempt["runs"][within];
            EXPECT_EQ(row[column["row"]], "run");
            EXPECT_EQ(row[column["run"]], std::to_string(within));
            for (const char *interval : INTERVALS) {
                export_test_same_number(entry[interval]["ticks"], row[column[std::string(interval) + "_ticks"]]);
                export_test_same_number(entry[interval]["seconds"], row[column[std::string(interval) + "_seconds"]]);
            }
            EXPECT_EQ(row[column["cached"]],
                      entry["cached"].is_null() ? "" : (entry["cached"].get<bool>() ? "true" : "false"));
            export_test_same_number(entry["cached_fraction"], row[column["cached_fraction"]]);
            export_test_same_number(entry["large_folio_fraction"], row[column["large_folio_fraction"]]);
        } else {
            const char *statistic = STATISTICS[within - 5];
            EXPECT_EQ(row[column["row"]], statistic);
            EXPECT_EQ(row[column["run"]], "");
            for (const char *interval : INTERVALS) {
                const nlohmann::json &value = attempt["statistics"][interval][statistic];
                export_test_same_number(value["ticks"], row[column[std::string(interval) + "_ticks"]]);
                export_test_same_number(value["seconds"], row[column[std::string(interval) + "_seconds"]]);
            }
            EXPECT_EQ(row[column["cached"]], "");
            EXPECT_EQ(row[column["large_folio_fraction"]], "");
        }
    }
}

// The names in a folder and below it, sorted, each with its contents (a
// link's with its target), so that a test can show that nothing changed.
static std::vector<std::string> export_test_folder_state(const std::string &path) {
    std::vector<std::string> state;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(path)) {
        std::string name = entry.path().lexically_relative(path).string();
        if (entry.is_symlink()) {
            state.push_back(name + " -> " + std::filesystem::read_symlink(entry.path()).string());
        } else if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            state.push_back(name + ": " + std::string(std::istreambuf_iterator<char>(in), {}));
        } else {
            state.push_back(name + "/");
        }
    }
    std::sort(state.begin(), state.end());
    return state;
}

// Without an export, nothing is written but what the command prints.
TEST(BenchmarkExportEndToEnd, FilesMadeWithAndWithoutTheOption) {
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\n");
    ToolResult result = tool_run({"benchmark", "--runs", "1", "--warmups", "0"}, folder.path);
    EXPECT_EQ(result.exit_code, 0u);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder.path)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"measurements.txt"});
}

struct ExportFailureCase {
    const char *what;
    const char *input;  // the contents of in.txt, or null for none
    uint32_t linux_code;
    uint32_t windows_code;
    bool any_run;  // whether a run began before the failure
};

// The exports are written under partial names and put in place when both are
// whole, so a benchmark that fails leaves the earlier exports as they were,
// and no partial file: one whose input is missing before anything is made, one
// whose run fails after the partial files are.
TEST(BenchmarkExportEndToEnd, AFailedBenchmarkLeavesTheEarlierExports) {
    const ExportFailureCase cases[] = {
        {"no input", nullptr, 2, 2, false},
        // Opened, and refused by the mapping.
        {"an empty input", "", 22, 1006, true},
    };
    for (const ExportFailureCase &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        TempFolder folder;
        if (test_case.input) folder.write("in.txt", test_case.input);
        folder.write("e.json", "earlier json");
        folder.write("e.csv", "earlier csv");
        std::vector<std::string> before = export_test_folder_state(folder.path);
        ToolResult result = tool_run({"benchmark", "--file", "in.txt", "--attempts", "0", "--warmups", "0", "--runs",
                                      "1", "--export-json", "e.json", "--export-csv", "e.csv"},
                                     folder.path);
        uint32_t code = tool_is_windows() ? test_case.windows_code : test_case.linux_code;
        EXPECT_EQ(result.exit_code, tool_visible_exit_code(code));
        EXPECT_EQ(result.err, "Program terminated due to a fatal error on \"in.txt\": " + tool_system_error_text(code));
        // The input is looked at before the first run's line.
        EXPECT_EQ(result.out, test_case.any_run ? tool_attempt_labels()[0] + " - Benchmark Run #0\n" : "");
        EXPECT_EQ(export_test_folder_state(folder.path), before);
    }
}

// A write of the export that fails (the file size limit stands in for a full
// disk) ends the benchmark naming the export, and leaves both earlier exports.
TEST(BenchmarkExportEndToEnd, AFailedExportWriteLeavesTheEarlierExports) {
    if (tool_is_windows()) GTEST_SKIP() << "the file size limit is a Linux process limit";
    TempFolder folder;
    folder.write("in.txt", "a;1.0\n");
    folder.write("e.json", "earlier json");
    folder.write("e.csv", "earlier csv");
    std::vector<std::string> before = export_test_folder_state(folder.path);
    ToolRunOptions options;
    options.file_size_limit = 1000;
    ToolResult result = tool_run_with({"benchmark", "--file", "in.txt", "--attempts", "0", "--warmups", "0", "--runs",
                                       "1", "--export-json", "e.json", "--export-csv", "e.csv"},
                                      folder.path, options);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 27u);
    EXPECT_EQ(result.err, "Program terminated due to a fatal error on \"e.json\": " + tool_system_error_text(27));
    EXPECT_EQ(export_test_folder_state(folder.path), before);
}

// Stopped in the middle of its runs, a benchmark takes both partial files away
// and leaves the earlier exports: on Linux by SIGTERM, on Windows by Ctrl+C
// (under Wine a SIGINT to the program's process).
TEST(BenchmarkExportEndToEnd, AStoppedBenchmarkLeavesTheEarlierExports) {
    TempFolder folder;
    folder.write("in.txt", "a;1.0\n");
    folder.write("e.json", "earlier json");
    folder.write("e.csv", "earlier csv");
    std::vector<std::string> before = export_test_folder_state(folder.path);
    bool stopped = false;
    ToolRunOptions options;
    // The runs' lines fill the output pipe, which is not read meanwhile: the
    // benchmark waits in the middle of its runs with both partial files made.
    options.while_running = [&](int tool) {
        ASSERT_GT(tool, 0) << "the tool's process was not found";
        auto made = [&](bool both) {
            bool json = std::filesystem::exists(folder.file("e.json.partial"));
            bool csv = std::filesystem::exists(folder.file("e.csv.partial"));
            return both ? json && csv : json || csv;
        };
        for (int poll = 0; poll < 60000 && !made(true); poll += 1) usleep(1000);
        if (!made(true)) {
            // Never left to its million runs.
            kill(tool, SIGKILL);
            FAIL() << "the partial files never came; the folder held: "
                   << ::testing::PrintToString(export_test_folder_state(folder.path));
        }
        // The files are made before the clock's calibration of a tenth of a
        // second; the stop is meant for the runs after it. Came it sooner, it
        // would still have to leave the same.
        usleep(500000);
        stopped = kill(tool, tool_is_windows() ? SIGINT : SIGTERM) == 0;
        // Until the stop has taken them away, the benchmark waiting on its
        // output meanwhile: most stops take milliseconds, but under Wine on a
        // loaded machine one took more than 10 seconds.
        for (int poll = 0; poll < 120000 && made(false); poll += 1) usleep(1000);
        if (made(false)) kill(tool, SIGKILL);
    };
    ToolResult result = tool_run_with({"benchmark", "--file", "in.txt", "--attempts", "0", "--warmups", "0", "--runs",
                                       "1000000", "--export-json", "e.json", "--export-csv", "e.csv"},
                                      folder.path, options);
    EXPECT_TRUE(stopped);
    if (!tool_is_windows()) EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.out.find("Benchmarks done!"), std::string::npos);
    EXPECT_EQ(export_test_folder_state(folder.path), before);
}

struct SameFileCase {
    const char *what;
    std::vector<std::string> arguments;  // after "benchmark"
    const char *option;                  // the option refused
    const char *value;
    const char *other;  // what its file has to be other than
    bool linux_only;
};

// An export that stands for the input file or for the other export, by any
// name, is refused before any file is opened, as a usage error: the input, a
// link to it and its other names stay as they were, and no export is made.
// The Windows tool finds the Linux links as the files they lead to.
TEST(BenchmarkExportEndToEnd, AnExportThatIsTheInputOrTheOtherExportIsRefused) {
    const char INPUT[] = "the input file";
    const char JSON[] = "the JSON export";
    const SameFileCase cases[] = {
        {"the input by its name", {"--file", "in.txt", "--export-json", "in.txt"}, "--export-json", "in.txt", INPUT},
        {"the default input by another spelling", {"--export-csv", "./measurements.txt"}, "--export-csv",
         "./measurements.txt", INPUT},
        {"the input through a folder and back", {"--file", "in.txt", "--export-csv", "sub/../in.txt"}, "--export-csv",
         "sub/../in.txt", INPUT},
        {"a symbolic link to the input", {"--file", "in.txt", "--export-json", "link.txt"}, "--export-json",
         "link.txt", INPUT},
        {"the input read through a link", {"--file", "link.txt", "--export-csv", "in.txt"}, "--export-csv", "in.txt",
         INPUT},
        {"a hard link of the input", {"--file", "in.txt", "--export-csv", "hard.txt"}, "--export-csv", "hard.txt",
         INPUT},
        {"the input, after another export",
         {"--file", "in.txt", "--export-json", "e.json", "--export-csv", "hard.txt"}, "--export-csv", "hard.txt",
         INPUT},
        {"one new export by two spellings", {"--export-json", "e.json", "--export-csv", "./e.json"}, "--export-csv",
         "./e.json", JSON},
        {"one new export through a folder and back", {"--export-csv", "e.json", "--export-json", "sub/../e.json"},
         "--export-csv", "e.json", JSON},
        {"one existing export by a link", {"--export-json", "old.json", "--export-csv", "old-link.json"},
         "--export-csv", "old-link.json", JSON},
        // The link leads to no file yet: both would be made as the same one.
        {"a new export and a link to it", {"--export-json", "new-link.json", "--export-csv", "new.json"},
         "--export-csv", "new.json", JSON, true},
    };
    for (const SameFileCase &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        if (test_case.linux_only && tool_is_windows()) continue;
        TempFolder folder;
        folder.write("in.txt", "a;1.0\n");
        folder.write("measurements.txt", "b;2.0\n");
        folder.write("old.json", "earlier json");
        std::filesystem::create_directory(folder.file("sub"));
        std::filesystem::create_symlink("in.txt", folder.file("link.txt"));
        std::filesystem::create_hard_link(folder.file("in.txt"), folder.file("hard.txt"));
        std::filesystem::create_symlink("old.json", folder.file("old-link.json"));
        std::filesystem::create_symlink("new.json", folder.file("new-link.json"));
        std::vector<std::string> before = export_test_folder_state(folder.path);
        std::vector<std::string> arguments = {"benchmark"};
        arguments.insert(arguments.end(), test_case.arguments.begin(), test_case.arguments.end());
        ToolResult result = tool_run(arguments, folder.path);
        EXPECT_EQ(result.out, std::string("Invalid value \"") + test_case.value + "\" of option \"" + test_case.option +
                                  "\" for benchmark - Has to be a file other than " + test_case.other + ".\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_code, tool_visible_exit_code(0x20000003));
        EXPECT_EQ(export_test_folder_state(folder.path), before);
    }
}

// An export at a symbolic link is written where the link leads, and the link
// stays: the partial file lies beside the target, and the rename puts the new
// export in the target's place. The Windows tool finds where a Linux link
// leads as Wine shows it, by the final path of the file it opens.
TEST(BenchmarkExportEndToEnd, AnExportAtALinkReplacesTheLinksTarget) {
    TempFolder folder;
    folder.write("in.txt", "a;1.0\n");
    std::filesystem::create_directory(folder.file("elsewhere"));
    folder.write("elsewhere/e.csv", "earlier csv");
    // A link to no file yet on Linux; Wine, which sees a Linux link as the
    // file it leads to, sees no file there, and the link would be replaced.
    if (tool_is_windows()) folder.write("elsewhere/e.json", "earlier json");
    std::filesystem::create_symlink("elsewhere/e.json", folder.file("e.json"));
    std::filesystem::create_symlink("elsewhere/e.csv", folder.file("e.csv"));
    ToolResult result = tool_run({"benchmark", "--file", "in.txt", "--attempts", "0", "--warmups", "0", "--runs", "1",
                                  "--export-json", "e.json", "--export-csv", "e.csv"},
                                 folder.path);
    ASSERT_EQ(result.exit_code, 0u) << result.err;
    EXPECT_EQ(std::filesystem::read_symlink(folder.file("e.json")), "elsewhere/e.json");
    EXPECT_EQ(std::filesystem::read_symlink(folder.file("e.csv")), "elsewhere/e.csv");
    nlohmann::json json = nlohmann::json::parse(folder.read("elsewhere/e.json"));
    EXPECT_EQ(json["file"]["path"], "in.txt");
    CsvRows rows = export_test_read_csv(folder.read("elsewhere/e.csv"));
    EXPECT_EQ(rows.size(), 1u + 1 + 8);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder.path)) {
        names.push_back(entry.path().lexically_relative(folder.path).string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"e.csv", "e.json", "elsewhere", "elsewhere/e.csv", "elsewhere/e.json",
                                               "in.txt"}));
}

// A path with a carriage return or a line feed, and nothing else that CSV
// quotes, comes back whole from a strict reader: the field is quoted, and no
// row is cut.
TEST(BenchmarkExportEndToEnd, CsvPathsWithLineBreaksAreQuoted) {
    if (tool_is_windows()) GTEST_SKIP() << "Windows file names hold no line break";
    for (const char *name : {"carriage\rreturn.txt", "line\nfeed.txt", "\r\n", "\r"}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        folder.write(name, "a;1.0\n");
        ToolResult result = tool_run(
            {"benchmark", "--file", name, "--attempts", "0", "--warmups", "0", "--runs", "1", "--export-csv", "e.csv"},
            folder.path);
        ASSERT_EQ(result.exit_code, 0u) << result.err;
        CsvRows rows = export_test_read_csv(folder.read("e.csv"));
        ASSERT_EQ(rows.size(), 1u + 1 + 8);
        size_t path_column = 6;
        ASSERT_EQ(rows[0][path_column], "file_path");
        for (size_t r = 1; r < rows.size(); r += 1) {
            ASSERT_EQ(rows[r].size(), rows[0].size());
            EXPECT_EQ(rows[r][path_column], name);
        }
    }
}

// An interleaved benchmark says so in both exports, and still gives each
// attempt its own runs, in order, and their statistics.
TEST(BenchmarkExportEndToEnd, TheOrderOfTheRuns) {
    const std::vector<std::string> &labels = tool_attempt_labels();
    ASSERT_GE(labels.size(), 2u);
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\nb;-1.5\n");
    ToolResult result = tool_run({"benchmark", "--attempts", "1,0", "--runs", "3", "--warmups", "1", "--order",
                                  "interleaved", "--export-json", "e.json", "--export-csv", "e.csv"},
                                 folder.path);
    ASSERT_EQ(result.exit_code, 0u) << result.out << result.err;
    nlohmann::json json = nlohmann::json::parse(folder.read("e.json"));
    EXPECT_EQ(json["order"], "interleaved");
    ASSERT_EQ(json["attempts"].size(), 2u);
    const int indices[2] = {1, 0};
    for (size_t place = 0; place < 2; place += 1) {
        const nlohmann::json &attempt = json["attempts"][place];
        EXPECT_EQ(attempt["index"], indices[place]);
        ASSERT_EQ(attempt["runs"].size(), 3u);
        std::vector<uint64_t> overall;
        for (size_t run = 0; run < 3; run += 1) {
            EXPECT_EQ(attempt["runs"][run]["run"], run);
            overall.push_back(attempt["runs"][run]["overall"]["ticks"].get<uint64_t>());
        }
        std::sort(overall.begin(), overall.end());
        EXPECT_EQ(attempt["statistics"]["overall"]["median"]["ticks"], overall[1]);
        EXPECT_EQ(attempt["statistics"]["overall"]["max"]["ticks"], overall[2]);
    }
    CsvRows rows = export_test_read_csv(folder.read("e.csv"));
    ASSERT_EQ(rows.size(), 1u + 2 * (3 + 8));
    size_t order = std::find(rows[0].begin(), rows[0].end(), "order") - rows[0].begin();
    ASSERT_LT(order, rows[0].size());
    for (size_t r = 1; r < rows.size(); r += 1) EXPECT_EQ(rows[r][order], "interleaved") << r;
}

// Which pages of the file are in the page cache now, by mincore's low bit; a
// failed call counts every page as cached.
static std::vector<unsigned char> export_test_cached_pages(const std::string &path) {
    int file = open(path.c_str(), O_RDONLY);
    off_t size = lseek(file, 0, SEEK_END);
    void *view = mmap(nullptr, (size_t)size, PROT_READ, MAP_PRIVATE, file, 0);
    long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> pages(((size_t)size + page - 1) / page);
    bool failed = mincore(view, (size_t)size, pages.data()) != 0;
    for (unsigned char &state : pages) state = failed || (state & 1);
    munmap(view, (size_t)size);
    close(file);
    return pages;
}

// Whether any page of the file is in the page cache now.
static bool export_test_any_page_cached(const std::string &path) {
    std::vector<unsigned char> pages = export_test_cached_pages(path);
    return std::find(pages.begin(), pages.end(), 1) != pages.end();
}

// A file whose pages the system has dropped: the first measured run begins
// with none of it cached, which the export and the warning say; the run reads
// it in, so the next begins with all of it.
TEST(BenchmarkExportEndToEnd, ARunThatBeganWithTheFileOutOfTheCache) {
    if (tool_is_windows()) GTEST_SKIP() << "Windows does not tell which pages of a file it caches";
    TempFolder folder;
    std::string lines;
    while (lines.size() < (1u << 20)) lines += "Tirana;10.8\nAnkara;-3.5\n";
    folder.write("cold.txt", lines);
    int file = open(folder.file("cold.txt").c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    // Written out first, since dirty pages cannot be dropped.
    fsync(file);
    posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
    close(file);
    if (export_test_any_page_cached(folder.file("cold.txt"))) GTEST_SKIP() << "the system kept the pages";

    ToolResult result = tool_run({"benchmark", "--file", "cold.txt", "--attempts", "0", "--warmups", "0", "--runs", "2",
                                  "--export-json", "e.json"},
                                 folder.path);
    ASSERT_EQ(result.exit_code, 0u) << result.err;
    EXPECT_EQ(result.err, "Warning: 1 of 2 measured runs began with cold.txt not wholly in the page cache, so their "
                          "times include reading from the disk.\n");
    // Nothing on standard output changes.
    EXPECT_EQ(result.out.find("Warning"), std::string::npos);
    nlohmann::json json = nlohmann::json::parse(folder.read("e.json"));
    const nlohmann::json &runs = json["attempts"][0]["runs"];
    EXPECT_EQ(runs[0]["cached"], false);
    EXPECT_DOUBLE_EQ(runs[0]["cached_fraction"].get<double>(), 0.0);
    EXPECT_EQ(runs[1]["cached"], true);
    EXPECT_DOUBLE_EQ(runs[1]["cached_fraction"].get<double>(), 1.0);
}

// A file of more pages than the tool asks mincore about at once (16,384), a
// range about the first call's last page dropped from the page cache: the
// first run's cached_fraction counts the pages of every call at their own
// place in the file. The file is read in by that run, so only pages that the
// system drops meanwhile can make the fraction smaller than it was before.
TEST(BenchmarkExportEndToEnd, CachedFractionOfAFileOfMorePagesThanOneQuestion) {
    if (tool_is_windows()) GTEST_SKIP() << "Windows does not tell which pages of a file it caches";
    const uint64_t page = (uint64_t)sysconf(_SC_PAGESIZE);
    const uint64_t question_pages = 16384;
    TempFolder folder;
    std::string lines;
    while (lines.size() < (question_pages + 256) * page + 100) lines += "Tirana;10.8\nAnkara;-3.5\n";
    folder.write("large.txt", lines);
    int file = open(folder.file("large.txt").c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    // Written out first, since dirty pages cannot be dropped; from 64 pages
    // before the end of the first question to the file's end.
    fdatasync(file);
    posix_fadvise(file, (off_t)((question_pages - 64) * page), 0, POSIX_FADV_DONTNEED);
    close(file);
    std::vector<unsigned char> pages = export_test_cached_pages(folder.file("large.txt"));
    uint64_t cached = (uint64_t)std::count(pages.begin(), pages.end(), 1);
    uint64_t cached_later = (uint64_t)std::count(pages.begin() + question_pages, pages.end(), 1);
    // The fault this shows reads the later pages' states off the first ones.
    if (cached_later == pages.size() - question_pages || std::count(pages.begin(), pages.begin() + 512, 1) < 512) {
        GTEST_SKIP() << "the system did not drop the pages asked for, or dropped others";
    }
    const double before = (double)(cached * page) / (double)lines.size();

    ToolResult result = tool_run({"benchmark", "--file", "large.txt", "--attempts", "0", "--warmups", "0", "--runs",
                                  "1", "--export-json", "e.json"},
                                 folder.path);
    ASSERT_EQ(result.exit_code, 0u) << result.err;
    nlohmann::json json = nlohmann::json::parse(folder.read("e.json"));
    const nlohmann::json &run = json["attempts"][0]["runs"][0];
    EXPECT_EQ(run["cached"], false);
    double fraction = run["cached_fraction"].get<double>();
    // Printed with 6 decimals.
    EXPECT_LE(fraction, before + 1e-6);
    // A few pages of slack for what the system may drop meanwhile: the
    // dropped range is over 300 pages.
    EXPECT_GE(fraction, before - (double)(16 * page) / (double)lines.size());
}
