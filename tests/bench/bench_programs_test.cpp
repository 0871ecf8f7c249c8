// The bench programs end to end, each run on a small file in a temporary
// folder: the figures they print agree with the file they read or wrote and
// with the time they print, and they leave no file behind but the one they
// are there to make.
#include <ctype.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <math.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "tool_process.h"

static ToolResult bench_run(const char *program, const std::vector<std::string> &arguments, const TempFolder &folder,
                            uint64_t file_size_limit = 0) {
    ToolRunOptions options;
    options.tool_path = program;
    options.file_size_limit = file_size_limit;
    return tool_run_with(arguments, folder.path, options);
}

static void expect_success(const ToolResult &result) {
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0u);
    EXPECT_EQ(result.err, "");
}

// The names in a folder, sorted.
static std::vector<std::string> folder_entries(const TempFolder &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder.path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

static std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Half a unit of the last of `decimals` decimals, and a little more for the
// rounding of the printing itself.
static double half_unit(int decimals) { return 0.5 * pow(10.0, -decimals) * (1 + 1e-9); }

// A figure that a program printed with `decimals` decimals, made from the
// seconds that it printed with `seconds_decimals`: it must be `figure` of some
// time that prints as those seconds. The figure is monotonic in the time.
static void expect_figure_of_time(const char *what, double shown, int decimals, double seconds, int seconds_decimals,
                                  const std::function<double(double)> &figure) {
    double shortest = std::max(seconds - half_unit(seconds_decimals), 1e-300);
    double longest = seconds + half_unit(seconds_decimals);
    double low = std::min(figure(shortest), figure(longest));
    double high = std::max(figure(shortest), figure(longest));
    EXPECT_GE(shown, low - half_unit(decimals)) << what << " of " << seconds << " s";
    EXPECT_LE(shown, high + half_unit(decimals)) << what << " of " << seconds << " s";
}

static double number(const std::ssub_match &text) { return std::stod(text.str()); }

static uint64_t whole_number(const std::ssub_match &text) { return std::stoull(text.str()); }

// Bytes of every value, the same for the same size.
static std::string bench_bytes(uint64_t size) {
    std::string bytes(size, '\0');
    uint64_t state = 0x2545F4914F6CDD1Dull;
    for (uint64_t i = 0; i < size; i += 1) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes[i] = (char)(state >> 56);
    }
    return bytes;
}

static unsigned processors_of_this_process() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
    return (unsigned)CPU_COUNT(&set);
}

TEST(ReadLimitProbe, CountsAndSumsEveryByteOfTheFile) {
    struct Case {
        const char *what;
        uint64_t size;
        bool named;      // FILE given, or measurements.txt by default
        bool by_offset;  // pread after FILE
    };
    // The probe reads 16 MiB chunks, each with vectors of up to 128 bytes and
    // the rest byte by byte, and by offset 256 KiB of them at a time.
    const Case cases[] = {
        {"shorter than one vector step", 100, false, false},
        {"some pages and a part of one", 3 * 4096 + 77, true, false},
        {"a whole chunk and a part of one", (16ull << 20) + 12345, true, false},
        {"by offset, shorter than one vector step", 100, true, true},
        {"by offset, a whole chunk and parts of a buffer and a chunk", (16ull << 20) + (256 << 10) + 12345, true, true},
    };
    for (const Case &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        const std::regex probe_line(
            "probe: ([0-9]+\\.[0-9]{6}) s, ([0-9]+) bytes, ([0-9]+\\.[0-9]{3}) GB/s, kernel (avx2|sse2), sum ([0-9]+), "
            "threads ([0-9]+)" + std::string(test_case.by_offset ? ", by offset" : "") + "\n");
        TempFolder folder;
        std::string name = test_case.named ? "input.bin" : "measurements.txt";
        std::string bytes = bench_bytes(test_case.size);
        folder.write(name, bytes);
        std::vector<std::string> arguments;
        if (test_case.named) arguments.push_back(name);
        if (test_case.by_offset) arguments.push_back("pread");
        ToolResult result = bench_run(STATIONBENCH_READ_LIMIT_PROBE, arguments, folder);
        expect_success(result);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(result.out, match, probe_line)) << result.out;
        uint64_t sum = 0;
        for (unsigned char byte : bytes) sum += byte;
        EXPECT_EQ(whole_number(match[2]), test_case.size);
        EXPECT_EQ(whole_number(match[5]), sum);
        EXPECT_EQ(whole_number(match[6]), processors_of_this_process());
        double size = (double)test_case.size;
        expect_figure_of_time("GB/s", number(match[3]), 3, number(match[1]), 6,
                              [size](double seconds) { return size / seconds / 1e9; });
        EXPECT_EQ(folder.read(name), bytes);
        EXPECT_EQ(folder_entries(folder), std::vector<std::string>{name});
    }
}

// Lines of 40 stations, most of the fast form and some that the kernels leave
// to the exact rules, every one complete.
static std::string bench_station_lines(uint64_t count) {
    static const char *const others[] = {"12.34", "-0.0", "1.5\r", "+4.5", "-12.3"};
    std::string lines;
    for (uint64_t i = 0; i < count; i += 1) {
        std::string name = i % 97 == 5 ? "a station of more than thirty-two bytes " + std::to_string(i % 3)
                                       : "s" + std::to_string(i % 40);
        std::string text = i % 13 == 1 ? others[i % 5]
                                       : (i % 3 ? "-" : "") + std::to_string(i % 60) + "." + std::to_string(i % 10);
        lines += name + ";" + text + "\n";
    }
    return lines;
}

TEST(KernelBenches, FiguresAreOfEveryLineAndTheTimePrinted) {
    struct Bench {
        const char *what;
        const char *program;
        uint32_t ways;  // each: a line of what is timed, the levels, whether they agree
    };
    const Bench benches[] = {
        {"scan kernels", STATIONBENCH_SCAN_KERNEL_BENCH, 1},
        {"chunk kernels", STATIONBENCH_CHUNK_KERNEL_BENCH, 1},
        {"tally kernels, in place and through a buffer, and the wide tally scans", STATIONBENCH_TALLY_KERNEL_BENCH, 3},
    };
    const uint64_t line_count = 40000;
    // A station whose mean lies halfway between two tenths, which the
    // attempts' merge leaves to a second reading: its lines count all the same.
    const std::string input = bench_station_lines(line_count - 2) + "halfway;0.0\nhalfway;0.1\n";
    const std::regex file_line("file measurements\\.txt: ([0-9]+) bytes, in memory; .+");
    const std::regex measured(
        "([a-z0-9]+) +best of 3: ([0-9]+\\.[0-9]{6}) s, ([0-9]+\\.[0-9]{2}) ns/line, ([0-9]+\\.[0-9]{2}) GB/s "
        "\\(([0-9]+) lines\\)");
    const std::regex unsupported("([a-z0-9]+) +not supported by this processor");
    for (const Bench &bench : benches) {
        SCOPED_TRACE(bench.what);
        TempFolder folder;
        folder.write("measurements.txt", input);
        ToolResult result = bench_run(bench.program, {"measurements.txt", "3"}, folder);
        expect_success(result);
        std::vector<std::string> lines = lines_of(result.out);
        size_t at = 0;
        for (uint32_t way = 0; way < bench.ways; way += 1) {
            SCOPED_TRACE("way " + std::to_string(way));
            ASSERT_GE(lines.size(), at + 3) << result.out;
            std::smatch match;
            ASSERT_TRUE(std::regex_match(lines[at], match, file_line)) << lines[at];
            EXPECT_EQ(whole_number(match[1]), input.size());
            std::vector<std::string> timed;
            for (at += 1; at < lines.size() && lines[at].rfind("kernels agree: ", 0) != 0; at += 1) {
                if (std::regex_match(lines[at], match, unsupported)) continue;
                ASSERT_TRUE(std::regex_match(lines[at], match, measured)) << lines[at];
                SCOPED_TRACE(match[1].str());
                timed.push_back(match[1].str());
                EXPECT_EQ(whole_number(match[5]), line_count);
                double seconds = number(match[2]);
                double lines_read = (double)line_count;
                double size = (double)input.size();
                expect_figure_of_time("ns/line", number(match[3]), 2, seconds, 6,
                                      [lines_read](double time) { return time * 1e9 / lines_read; });
                expect_figure_of_time("GB/s", number(match[4]), 2, seconds, 6,
                                      [size](double time) { return size / time / 1e9; });
            }
            // The baseline kernels run on every processor.
            EXPECT_NE(std::find(timed.begin(), timed.end(), "baseline"), timed.end()) << result.out;
            ASSERT_LT(at, lines.size()) << result.out;
            EXPECT_EQ(lines[at], "kernels agree: yes");
            at += 1;
        }
        EXPECT_EQ(at, lines.size()) << result.out;
        EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"measurements.txt"});
    }
}

TEST(WriteProbe, WritesTheBytesAskedForAndRemovesItsFile) {
    const uint64_t bytes = 1000003;
    const std::regex probe_line(
        "write probe: ([0-9]+) bytes in ([0-9]+) writes of ([0-9]+) bytes on average: ([0-9]+\\.[0-9]{6}) s, "
        "([0-9]+\\.[0-9]{2}) GB/s\n");
    TempFolder folder;
    // No room for a byte more than asked for.
    ToolResult result = bench_run(STATIONBENCH_WRITE_PROBE, {std::to_string(bytes)}, folder, bytes);
    expect_success(result);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(result.out, match, probe_line)) << result.out;
    EXPECT_EQ(whole_number(match[1]), bytes);
    uint64_t writes = whole_number(match[2]);
    ASSERT_GE(writes, 1u);
    EXPECT_NEAR(number(match[3]), (double)bytes / (double)writes, 0.5 + 1e-9);
    expect_figure_of_time("GB/s", number(match[5]), 2, number(match[4]), 6,
                          [bytes](double seconds) { return (double)bytes / seconds / 1e9; });
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{});

    // With room for one byte less, the last write fails with "File too large":
    // those bytes did reach the file, and the failure leaves no file behind.
    TempFolder short_of_room;
    ToolResult failed = bench_run(STATIONBENCH_WRITE_PROBE, {std::to_string(bytes)}, short_of_room, bytes - 1);
    EXPECT_TRUE(failed.exited);
    EXPECT_EQ(failed.exit_code, (uint32_t)EFBIG);
    EXPECT_EQ(folder_entries(short_of_room), std::vector<std::string>{});
}

// What the generate bench's bare passes add up for one pass over the lines of
// a measurements file: each line's length and its first byte.
static uint64_t bench_lines_checksum(const std::string &lines) {
    uint64_t checksum = 0;
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find('\n', start) + 1;
        checksum += (end - start) + (unsigned char)lines[start];
        start = end;
    }
    return checksum;
}

TEST(GenerateBench, RoundsBestRatioAndTheLinesItFormats) {
    const uint64_t line_count = 20000;
    const int rounds = 3;
    TempFolder folder;
    ToolResult result = bench_run(STATIONBENCH_GENERATE_BENCH, {std::to_string(line_count), std::to_string(rounds)},
                                  folder);
    expect_success(result);
    std::vector<std::string> lines = lines_of(result.out);
    ASSERT_EQ(lines.size(), (size_t)rounds + 4) << result.out;
    const std::regex round_line("round ([0-9]+): line loop ([0-9]+\\.[0-9]) ns/line, bare passes ([0-9]+\\.[0-9]) ns/line");
    std::vector<std::string> loop_figures, bare_figures;
    std::smatch match;
    for (int r = 0; r < rounds; r += 1) {
        ASSERT_TRUE(std::regex_match(lines[r], match, round_line)) << lines[r];
        EXPECT_EQ(match[1].str(), std::to_string(r));
        loop_figures.push_back(match[2].str());
        bare_figures.push_back(match[3].str());
    }
    const std::regex totals_line("lines per round: ([0-9]+), rounds: ([0-9]+), threads: 1, seed ([0-9]+) \\(checksum ([0-9]+)\\)");
    ASSERT_TRUE(std::regex_match(lines[rounds], match, totals_line)) << lines[rounds];
    EXPECT_EQ(whole_number(match[1]), line_count);
    EXPECT_EQ(whole_number(match[2]), (uint64_t)rounds);
    std::string seed = match[3].str();
    uint64_t checksum = whole_number(match[4]);
    // The best of each is the smallest of its rounds, figure for figure.
    auto smallest = [](const std::vector<std::string> &figures) {
        return *std::min_element(figures.begin(), figures.end(),
                                 [](const std::string &a, const std::string &b) { return std::stod(a) < std::stod(b); });
    };
    EXPECT_EQ(lines[rounds + 1], "best line loop:   " + smallest(loop_figures) + " ns/line");
    EXPECT_EQ(lines[rounds + 2], "best bare passes: " + smallest(bare_figures) + " ns/line");
    ASSERT_TRUE(std::regex_match(lines[rounds + 3], match, std::regex("loop / bare:      ([0-9]+\\.[0-9]{3})")))
        << lines[rounds + 3];
    double loop = std::stod(smallest(loop_figures));
    double bare = std::stod(smallest(bare_figures));
    ASSERT_GT(bare, 0.1);
    double ratio = number(match[1]);
    EXPECT_GE(ratio, (loop - half_unit(1)) / (bare + half_unit(1)) - half_unit(3));
    EXPECT_LE(ratio, (loop + half_unit(1)) / (bare - half_unit(1)) + half_unit(3));
    // The lines go to /dev/null.
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{});

    // The bare passes format every line that generate writes from that seed,
    // in each round.
    ToolResult made = bench_run(STATIONBENCH_TOOL_PATH, {"generate", "--lines", std::to_string(line_count), "--state", seed},
                                folder);
    expect_success(made);
    EXPECT_EQ(checksum, (uint64_t)rounds * bench_lines_checksum(folder.read("measurements.txt")));
}

// A temperature as generate writes it: maybe "-", one or two digits, ".", one digit.
static bool generated_temperature(const std::string &text) {
    size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (at + digits < text.size() && isdigit((unsigned char)text[at + digits])) digits += 1;
    return digits >= 1 && digits <= 2 && text.size() == at + digits + 2 && text[at + digits] == '.' &&
           isdigit((unsigned char)text.back());
}

// The number of lines, and whether every one is a non-empty name, ";" and a
// temperature as generate writes them, the last one ended too.
static uint64_t measurement_lines(const std::string &bytes, bool *well_formed) {
    *well_formed = bytes.empty() || bytes.back() == '\n';
    uint64_t count = 0;
    for (const std::string &line : lines_of(bytes)) {
        size_t semicolon = line.find(';');
        *well_formed = *well_formed && semicolon != std::string::npos && semicolon > 0 &&
                       generated_temperature(line.substr(semicolon + 1));
        count += 1;
    }
    return count;
}

// The file maker of the bench scripts: generate with a number of lines and a
// state.
static ToolResult bench_generate(const TempFolder &folder, uint64_t line_count, const char *state) {
    return bench_run(STATIONBENCH_TOOL_PATH, {"generate", "--lines", std::to_string(line_count), "--state", state},
                     folder);
}

TEST(GenerateForTheBenchmarks, TheLinesOfItsStateOnOneProcessorOrMany) {
    // Several of generate's chunks of lines on many processors.
    const uint64_t line_count = 100000;
    TempFolder folder;
    ToolResult result = bench_generate(folder, line_count, "12345");
    expect_success(result);
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"measurements.txt"});
    std::string made = folder.read("measurements.txt");
    bool well_formed = false;
    EXPECT_EQ(measurement_lines(made, &well_formed), line_count);
    EXPECT_TRUE(well_formed);

    TempFolder again;
    expect_success(bench_generate(again, line_count, "12345"));
    EXPECT_EQ(again.read("measurements.txt"), made);
    TempFolder other_state;
    expect_success(bench_generate(other_state, line_count, "12346"));
    EXPECT_NE(other_state.read("measurements.txt"), made);

    // On one processor it runs the line loop of one thread.
    if (!std::filesystem::exists("/usr/bin/taskset")) GTEST_SKIP() << "no taskset to run it on one processor";
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    int first = 0;
    while (!CPU_ISSET(first, &set)) first += 1;
    TempFolder one_processor;
    ToolRunOptions options;
    options.tool_path = "/usr/bin/taskset";
    expect_success(tool_run_with({"-c", std::to_string(first), STATIONBENCH_TOOL_PATH, "generate", "--lines",
                                  std::to_string(line_count), "--state", "12345"},
                                 one_processor.path, options));
    EXPECT_EQ(one_processor.read("measurements.txt"), made);
}

static uint64_t system_page_size() { return (uint64_t)sysconf(_SC_PAGESIZE); }

// The share as the program prints it, rounded down to a tenth of a percent.
static std::string share_text(uint64_t part, uint64_t whole) {
    uint64_t tenths = part * 1000 / whole;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

TEST(PageCacheState, AFileJustWrittenAndReadIsCachedWhole) {
    const uint64_t page = system_page_size();
    struct Case {
        const char *what;
        uint64_t size;
    };
    // The folio share samples every 64th page, from the first.
    const Case cases[] = {
        {"one byte", 1},
        {"one page exactly", page},
        {"some pages and a part of one", 3 * page + 77},
        {"four samples, the last page a part of one", 3 * 64 * page + 5},
    };
    const std::regex state_line(
        "page cache: ([0-9]+\\.[0-9])% of the file cached \\(([0-9]+) of ([0-9]+) pages of ([0-9]+) bytes\\), "
        "in large folios: (unknown \\(needs root\\)|([0-9]+\\.[0-9])% of the cached pages \\(([0-9]+) of ([0-9]+) "
        "sampled, every 64th page\\))\n");
    for (const Case &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        TempFolder folder;
        std::string bytes = bench_bytes(test_case.size);
        folder.write("input.bin", bytes);
        ASSERT_EQ(folder.read("input.bin"), bytes);
        ToolResult result = bench_run(STATIONBENCH_PAGE_CACHE_STATE, {"input.bin"}, folder);
        expect_success(result);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(result.out, match, state_line)) << result.out;
        uint64_t pages = (test_case.size + page - 1) / page;
        EXPECT_EQ(match[1].str(), "100.0");
        EXPECT_EQ(whole_number(match[2]), pages);
        EXPECT_EQ(whole_number(match[3]), pages);
        EXPECT_EQ(whole_number(match[4]), page);
        if (match[6].matched) {
            uint64_t in_large_folios = whole_number(match[7]);
            uint64_t sampled = whole_number(match[8]);
            EXPECT_EQ(sampled, (pages + 63) / 64);
            EXPECT_LE(in_large_folios, sampled);
            EXPECT_EQ(match[6].str(), share_text(in_large_folios, sampled));
        }
        EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"input.bin"});
    }
}

TEST(PageCacheState, AnEmptyFileNoFileAndNoArgument) {
    TempFolder folder;
    folder.write("empty.txt", "");
    ToolResult empty = bench_run(STATIONBENCH_PAGE_CACHE_STATE, {"empty.txt"}, folder);
    expect_success(empty);
    EXPECT_EQ(empty.out, "page cache: the file is empty\n");

    ToolResult missing = bench_run(STATIONBENCH_PAGE_CACHE_STATE, {"missing.txt"}, folder);
    EXPECT_TRUE(missing.exited);
    EXPECT_EQ(missing.exit_code, 1u);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "missing.txt: No such file or directory\n");

    ToolResult no_argument = bench_run(STATIONBENCH_PAGE_CACHE_STATE, {}, folder);
    EXPECT_TRUE(no_argument.exited);
    EXPECT_EQ(no_argument.exit_code, 2u);
    EXPECT_EQ(no_argument.err, "usage: stationbench_page_cache_state FILE\n");
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"empty.txt"});
}

// To a process that neither owns the file nor may write it, the kernel calls
// every page of it cached: the program says it cannot tell. The frames and
// their flags it shows to root only.
TEST(PageCacheState, WithoutRootTheSharesItCannotKnowAreUnknown) {
    const char *setpriv = "/usr/bin/setpriv";
    if (geteuid() != 0 || !std::filesystem::exists(setpriv)) GTEST_SKIP() << "needs root and setpriv to run as nobody";
    const uid_t nobody = 65534;
    struct Case {
        const char *what;
        bool owned_by_nobody;
        std::string expected;
    };
    const Case cases[] = {
        {"a file of root's", false,
         "page cache: unknown (the kernel shows which pages are cached only to the file's owner, a process that may "
         "write it, or root), in large folios: unknown (needs root)\n"},
        {"a file of its own", true,
         "page cache: 100.0% of the file cached (1 of 1 pages of " + std::to_string(system_page_size()) +
             " bytes), in large folios: unknown (needs root)\n"},
    };
    for (const Case &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        TempFolder folder;
        folder.write("input.bin", "a;1.0\n");
        folder.read("input.bin");
        std::string path = folder.file("input.bin");
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        if (test_case.owned_by_nobody) ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0);
        ToolRunOptions options;
        options.tool_path = setpriv;
        ToolResult result = tool_run_with({"--reuid=65534", "--regid=65534", "--clear-groups",
                                           STATIONBENCH_PAGE_CACHE_STATE, "input.bin"},
                                          folder.path, options);
        expect_success(result);
        EXPECT_EQ(result.out, test_case.expected);
    }
}

// Both passes read every byte once, whatever the threads and the blocks: a
// file shorter than one block, one that ends in a part of a block, and more
// threads than blocks. The file is only read.
TEST(DiskReadProbe, ReadsEveryByteInBothPasses) {
    struct Case {
        const char *what;
        uint64_t size;
        std::vector<std::string> arguments;  // after FILE
        unsigned threads;
        unsigned block_mib;
    };
    const Case cases[] = {
        {"shorter than a block, the defaults", 12345, {}, processors_of_this_process(), 16},
        {"blocks and a part of one", (3ull << 20) + 4097, {"2", "1"}, 2, 1},
        {"more threads than blocks", (2ull << 20) + 1, {"5", "1"}, 5, 1},
    };
    for (const Case &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        TempFolder folder;
        std::string bytes = bench_bytes(test_case.size);
        folder.write("input.bin", bytes);
        std::vector<std::string> arguments = {"input.bin"};
        arguments.insert(arguments.end(), test_case.arguments.begin(), test_case.arguments.end());
        ToolResult result = bench_run(STATIONBENCH_DISK_READ_PROBE, arguments, folder);
        expect_success(result);
        std::vector<std::string> lines = lines_of(result.out);
        ASSERT_EQ(lines.size(), 2u) << result.out;
        const char *passes[] = {"direct", "buffered"};
        for (size_t pass = 0; pass < 2; pass += 1) {
            std::smatch match;
            std::regex line(std::string("disk ") + passes[pass] +
                            ": ([0-9]+\\.[0-9]{3}) s, ([0-9]+) bytes, ([0-9]+\\.[0-9]{3}) GB/s, threads ([0-9]+), "
                            "blocks of ([0-9]+) MiB, ([0-9]+\\.[0-9])% cached before");
            ASSERT_TRUE(std::regex_match(lines[pass], match, line)) << lines[pass];
            EXPECT_EQ(whole_number(match[2]), test_case.size);
            EXPECT_EQ(whole_number(match[4]), test_case.threads);
            EXPECT_EQ(whole_number(match[5]), test_case.block_mib);
            double size = (double)test_case.size;
            expect_figure_of_time("GB/s", number(match[3]), 3, number(match[1]), 3,
                                  [size](double seconds) { return size / seconds / 1e9; });
        }
        EXPECT_EQ(folder.read("input.bin"), bytes);
        EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"input.bin"});
    }

    TempFolder folder;
    ToolResult usage = bench_run(STATIONBENCH_DISK_READ_PROBE, {}, folder);
    EXPECT_EQ(usage.exit_code, 2u);
    EXPECT_EQ(usage.err, "usage: stationbench_disk_read_probe FILE [THREADS [BLOCK_MIB]]\n");
    folder.write("input.bin", "x");
    ToolResult bad = bench_run(STATIONBENCH_DISK_READ_PROBE, {"input.bin", "0"}, folder);
    EXPECT_EQ(bad.exit_code, 2u);
    EXPECT_EQ(bad.err, "THREADS has to be 1 to 256 and BLOCK_MIB 1 to 1024\n");
}
