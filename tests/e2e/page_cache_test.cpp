// --page-cache end to end on Linux: what each mode leaves in the page cache,
// read afterwards by the test itself (mincore for the pages cached, and as
// root /proc/self/pagemap with /proc/kpageflags for the large folios), what
// its line on standard error says, and what the export records before each
// run. On Windows the modes are refused (options_test's table).
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "tool_process.h"

// How the page cache holds a file now, every page looked at.
struct Residency {
    size_t pages = 0;
    size_t cached = 0;
    bool folios_known = false;  // root only
    size_t in_large_folios = 0;  // of the cached pages
};

static bool page_cache_test_word(int file, uint64_t index, uint64_t *word) {
    return pread(file, word, sizeof(*word), (off_t)(index * sizeof(*word))) == (ssize_t)sizeof(*word);
}

static Residency page_cache_test_residency(const std::string &path) {
    Residency residency;
    int file = open(path.c_str(), O_RDONLY);
    EXPECT_GE(file, 0) << path;
    off_t size = lseek(file, 0, SEEK_END);
    long page = sysconf(_SC_PAGESIZE);
    const unsigned char *view =
        (const unsigned char *)mmap(nullptr, (size_t)size, PROT_READ, MAP_PRIVATE, file, 0);
    EXPECT_NE(view, MAP_FAILED);
    // A touch below maps the cached page and reads nothing else in.
    madvise((void *)view, (size_t)size, MADV_RANDOM);
    residency.pages = ((size_t)size + page - 1) / page;
    std::vector<unsigned char> states(residency.pages);
    EXPECT_EQ(mincore((void *)view, (size_t)size, states.data()), 0);
    int pagemap = open("/proc/self/pagemap", O_RDONLY);
    int flags = open("/proc/kpageflags", O_RDONLY);
    residency.folios_known = geteuid() == 0 && pagemap >= 0 && flags >= 0;
    for (size_t i = 0; i < residency.pages; i += 1) {
        if (!(states[i] & 1)) continue;
        residency.cached += 1;
        if (!residency.folios_known) continue;
        const volatile unsigned char *byte = view + i * page;
        (void)*byte;
        uint64_t entry = 0;
        uint64_t frame_flags = 0;
        EXPECT_TRUE(page_cache_test_word(pagemap, (uint64_t)byte / page, &entry));
        EXPECT_TRUE(page_cache_test_word(flags, entry & ((1ull << 55) - 1), &frame_flags));
        // The head or a tail of a compound page.
        if (frame_flags & ((1ull << 15) | (1ull << 16))) residency.in_large_folios += 1;
    }
    if (pagemap >= 0) close(pagemap);
    if (flags >= 0) close(flags);
    munmap((void *)view, (size_t)size);
    close(file);
    return residency;
}

// A file of 4 MiB, on the disk, so that nothing dirty keeps its pages; it is
// dropped from the cache once to see that the system lets the tool drop it.
static bool page_cache_test_file(const TempFolder &folder, const std::string &name) {
    ToolResult made = tool_run({"generate", "--lines", "300000", "--state", "3", "--file", name}, folder.path);
    EXPECT_EQ(made.exit_code, 0u) << made.err;
    int file = open(folder.file(name).c_str(), O_RDONLY);
    fsync(file);
    posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
    close(file);
    return page_cache_test_residency(folder.file(name)).cached == 0;
}

// The share as the tool writes it: tenths of a percent, rounded down.
static std::string page_cache_test_share(size_t part, size_t whole) {
    size_t tenths = part * 1000 / whole;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

struct ModeCase {
    const char *mode;
    const char *done;  // what the line says was done after the drop
    // Whether the file's cached pages lie in large folios afterwards; cold
    // leaves that to the attempt's own reading.
    enum { LARGE, SMALL, EITHER } folios;
};

// Each mode on run: its one line, the result line as without it, and
// afterwards the whole file cached (large and small read it back; after cold
// the attempt did), in large folios only after large.
TEST(PageCache, EachModeOnRun) {
    if (tool_is_windows()) GTEST_SKIP() << "Windows refuses the modes";
    const ModeCase cases[] = {
        {"large", ", then read it back in 128 KiB reads with readahead", ModeCase::LARGE},
        {"small", ", then read it back with readahead off, in single 4 KiB pages", ModeCase::SMALL},
        {"cold", "", ModeCase::EITHER},
    };
    TempFolder folder;
    if (!page_cache_test_file(folder, "m.txt")) GTEST_SKIP() << "the system keeps this file's pages";
    ToolResult plain = tool_run({"run", "--file", "m.txt"}, folder.path);
    const std::string result_line = plain.out.substr(0, plain.out.find("\nReading"));
    for (const ModeCase &test_case : cases) {
        SCOPED_TRACE(test_case.mode);
        ToolResult result = tool_run({"run", "--file", "m.txt", "--page-cache", test_case.mode}, folder.path);
        ASSERT_EQ(result.exit_code, 0u) << result.err;
        EXPECT_EQ(result.out.substr(0, result.out.find("\nReading")), result_line);
        // Cold leaves nothing cached before the run; the others all of it.
        std::string now = test_case.folios == ModeCase::EITHER ? "0\\.0% cached, in large folios: (none cached|unknown)"
                                                                : "100\\.0% cached, in large folios: ";
        if (test_case.folios == ModeCase::SMALL && geteuid() == 0) now += "0\\.0% of the cached pages";
        if (test_case.folios == ModeCase::LARGE && geteuid() == 0) now += "[1-9][0-9.]*% of the cached pages";
        if (test_case.folios != ModeCase::EITHER && geteuid() != 0) now += "unknown";
        std::regex line("Page cache " + std::string(test_case.mode) + ": dropped the cached pages of m\\.txt" +
                        test_case.done + "; now " + now + "\\.\n");
        EXPECT_TRUE(std::regex_match(result.err, line)) << result.err;

        Residency after = page_cache_test_residency(folder.file("m.txt"));
        EXPECT_EQ(after.cached, after.pages);
        if (!after.folios_known) {
            std::cout << "[ SKIPPED  ] the large-folio share: /proc/kpageflags needs root\n";
            continue;
        }
        if (test_case.folios == ModeCase::SMALL) EXPECT_EQ(after.in_large_folios, 0u);
        if (test_case.folios == ModeCase::LARGE) EXPECT_GT(after.in_large_folios, after.cached / 2);
    }
}

struct BenchmarkModeCase {
    const char *mode;
    size_t lines;            // on standard error: one per setting of the state
    double cached_fraction;  // of every measured run as it began
};

// On benchmark, large and small set the state once, before the first warm-up,
// and cold before every run; the export records the mode and each run's state.
TEST(PageCache, EachModeOnBenchmark) {
    if (tool_is_windows()) GTEST_SKIP() << "Windows refuses the modes";
    const BenchmarkModeCase cases[] = {
        {"large", 1, 1.0},
        {"small", 1, 1.0},
        {"cold", 4, 0.0},
    };
    TempFolder folder;
    if (!page_cache_test_file(folder, "m.txt")) GTEST_SKIP() << "the system keeps this file's pages";
    for (const BenchmarkModeCase &test_case : cases) {
        SCOPED_TRACE(test_case.mode);
        ToolResult result = tool_run({"benchmark", "--file", "m.txt", "--attempts", "0,1", "--warmups", "1", "--runs",
                                      "1", "--page-cache", test_case.mode, "--export-json", "e.json"},
                                     folder.path);
        ASSERT_EQ(result.exit_code, 0u) << result.err;
        // Its lines and nothing else: no warning about runs that began cold.
        std::regex line("(Page cache " + std::string(test_case.mode) + ": dropped [^\n]*\n)");
        std::string err = result.err;
        size_t lines = 0;
        for (std::smatch match; std::regex_search(err, match, line); err = match.suffix()) {
            EXPECT_EQ(match.position(0), 0) << result.err;
            lines += 1;
        }
        EXPECT_EQ(err, "");
        EXPECT_EQ(lines, test_case.lines) << result.err;

        nlohmann::json json = nlohmann::json::parse(folder.read("e.json"));
        EXPECT_EQ(json["page_cache"], test_case.mode);
        for (const nlohmann::json &attempt : json["attempts"]) {
            const nlohmann::json &run = attempt["runs"][0];
            EXPECT_DOUBLE_EQ(run["cached_fraction"].get<double>(), test_case.cached_fraction) << attempt["label"];
            if (geteuid() != 0) {
                EXPECT_TRUE(run["large_folio_fraction"].is_null());
            } else if (std::string(test_case.mode) == "small") {
                EXPECT_DOUBLE_EQ(run["large_folio_fraction"].get<double>(), 0.0);
            } else if (std::string(test_case.mode) == "large") {
                EXPECT_GT(run["large_folio_fraction"].get<double>(), 0.5);
            }
        }
    }
}

// Pages that another process maps stay, and the line says how many: here the
// test maps the file's first half and the tool drops the rest.
TEST(PageCache, MappedPagesStayAndTheLineSaysSo) {
    if (tool_is_windows()) GTEST_SKIP() << "Windows refuses the modes";
    TempFolder folder;
    if (!page_cache_test_file(folder, "m.txt")) GTEST_SKIP() << "the system keeps this file's pages";
    int file = open(folder.file("m.txt").c_str(), O_RDONLY);
    off_t size = lseek(file, 0, SEEK_END);
    long page = sysconf(_SC_PAGESIZE);
    size_t pages = ((size_t)size + page - 1) / page;
    size_t mapped = pages / 2;
    const volatile unsigned char *view =
        (const volatile unsigned char *)mmap(nullptr, mapped * page, PROT_READ, MAP_SHARED, file, 0);
    ASSERT_NE((const void *)view, MAP_FAILED);
    for (size_t i = 0; i < mapped; i += 1) (void)view[i * page];

    ToolResult result = tool_run({"run", "--file", "m.txt", "--page-cache", "cold"}, folder.path);
    munmap((void *)view, mapped * page);
    close(file);
    ASSERT_EQ(result.exit_code, 0u) << result.err;
    const std::string share = std::regex_replace(page_cache_test_share(mapped, pages), std::regex("\\."), "\\.");
    EXPECT_TRUE(std::regex_match(result.err, std::regex("Page cache cold: dropped the cached pages of m\\.txt \\(" + share +
                                                        " stayed cached: pages that another process maps or has "
                                                        "dirtied are not dropped\\); now " + share + " cached, [^\n]*\n")))
        << result.err;
}

// What the system does not show is "unknown", never a made-up share: to a
// process without root, the frames (so the large folios) of every file, and
// the cached share of a file that it neither owns nor may write.
TEST(PageCache, WithoutRootTheLineSaysWhatIsUnknown) {
    const char *setpriv = "/usr/bin/setpriv";
    if (tool_is_windows() || geteuid() != 0 || access(setpriv, X_OK) != 0) {
        GTEST_SKIP() << "needs root and setpriv to run the tool as nobody";
    }
    struct Case {
        const char *what;
        bool owned_by_nobody;
        const char *now;
    };
    const Case cases[] = {
        {"a file of its own", true, "100.0% cached, in large folios: unknown"},
        {"a file of root's", false, "cached share unknown, in large folios: unknown"},
    };
    for (const Case &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        TempFolder folder;
        if (!page_cache_test_file(folder, "m.txt")) GTEST_SKIP() << "the system keeps this file's pages";
        std::string path = folder.file("m.txt");
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        if (test_case.owned_by_nobody) ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        ToolRunOptions options;
        options.tool_path = setpriv;
        ToolResult result = tool_run_with({"--reuid=65534", "--regid=65534", "--clear-groups", STATIONBENCH_TOOL_PATH,
                                           "run", "--file", "m.txt", "--page-cache", "large"},
                                          folder.path, options);
        ASSERT_EQ(result.exit_code, 0u) << result.err;
        EXPECT_EQ(result.err, std::string("Page cache large: dropped the cached pages of m.txt, then read it back in "
                                          "128 KiB reads with readahead; now ") +
                                  test_case.now + ".\n");
    }
}
