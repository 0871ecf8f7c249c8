// The generate command as a process: on every processor and on one, files it
// cannot create, a disk that fills up while it writes, and a standard output
// that nobody reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "temp_folder.h"
#include "tool_process.h"

struct CreateFailureCase {
    const char *what;
    bool needs_unprivileged;
    uint32_t linux_code;
    uint32_t windows_code;
};

TEST(GenerateCommand, FileThatCannotBeCreatedEndsBeforeAnyOutput) {
    const CreateFailureCase cases[] = {
        // Windows refuses to open a directory as a file with access denied.
        {"a directory named measurements.txt", false, 21, 5},
        // Root writes into any folder, so this one says nothing when run as root.
        {"a folder without write permission", true, 13, 5},
    };
    for (const CreateFailureCase &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        if (test_case.needs_unprivileged && geteuid() == 0) continue;
        TempFolder folder;
        if (!test_case.needs_unprivileged) {
            ASSERT_EQ(mkdir(folder.file("measurements.txt").c_str(), 0700), 0);
        } else {
            ASSERT_EQ(chmod(folder.path.c_str(), 0500), 0);
        }
        uint32_t code = tool_is_windows() ? test_case.windows_code : test_case.linux_code;
        ToolResult result = tool_run({"generate"}, folder.path);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "Program terminated due to a fatal error: " + tool_system_error_text(code));
        EXPECT_EQ(result.exit_code, tool_visible_exit_code(code));
    }
}

// Counts the lines of a generated file, each checked for its form: a name of
// at least 3 bytes, ";", and a temperature with one decimal.
static size_t generated_lines(const std::string &text) {
    size_t lines = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a last line without a line feed";
            break;
        }
        std::string line = text.substr(at, end - at);
        size_t separator = line.find(';');
        if (separator == std::string::npos || separator < 3 || line.size() < separator + 4 ||
            line[line.size() - 2] != '.') {
            ADD_FAILURE() << "not a measurement line: " << line;
        }
        at = end + 1;
        lines += 1;
    }
    return lines;
}

// A file size limit stands in for a full disk: the write that reaches it is
// short, the retry fails, and the process ends with the error instead of the
// closing line and exit code 0. The file is removed before the message, so no
// truncated file is left for a later run to take as whole; the old file's
// contents are gone all the same.
TEST(GenerateCommand, FullDiskEndsWithTheWriteErrorAndNoFile) {
    if (tool_is_windows()) GTEST_SKIP() << "the file size limit is a Linux process limit";
    const uint64_t limit = 1000000;
    TempFolder folder;
    folder.write("measurements.txt", std::string(3 * limit, '#'));
    ToolRunOptions options;
    options.file_size_limit = limit;
    ToolResult result = tool_run_with({"generate"}, folder.path, options);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.out, "Written 0 lines of measurements.\n");
    EXPECT_EQ(result.err, "Program terminated due to a fatal error: File too large\n");
    EXPECT_EQ(result.exit_code, tool_visible_exit_code(27));
    EXPECT_FALSE(std::filesystem::exists(folder.file("measurements.txt")));
}

// Another program reading the file holds it: generate is refused before it
// empties the file, and leaves it as it was.
TEST(GenerateCommand, AFileHeldByAReaderIsLeftAlone) {
    if (tool_is_windows()) GTEST_SKIP() << "the reader here holds a Linux lock, which Windows programs do not see";
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\n");
    int reader = open(folder.file("measurements.txt").c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(flock(reader, LOCK_SH), 0);
    ToolResult result = tool_run({"generate"}, folder.path);
    close(reader);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Program terminated due to a fatal error: " + tool_system_error_text(11));
    EXPECT_EQ(result.exit_code, tool_visible_exit_code(11));
    EXPECT_EQ(folder.read("measurements.txt"), "a;1.0\n");
}

// Standard output on a pipe whose reader has gone, as in `stationbench generate
// | head -n 1`: the progress lines are lost, and the file is written whole.
TEST(GenerateCommand, ReaderGoneFromStandardOutputLeavesAWholeFile) {
    if (tool_is_windows()) GTEST_SKIP() << "the short build of generate is a Linux build";
    TempFolder folder;
    ToolRunOptions options;
    options.output_reader_gone = true;
    options.tool_path = STATIONBENCH_SHORT_GENERATE_TOOL_PATH;
    ToolResult result = tool_run_with({"generate"}, folder.path, options);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0u);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(generated_lines(folder.read("measurements.txt")), (size_t)STATIONBENCH_SHORT_GENERATE_LINE_COUNT);
}

// The tool's own threads, as its start-up sets them up: a short run on every
// processor that the tests may use, and on one alone, where it takes the line
// loop of one thread. Either way the progress lines come in order, the closing
// line follows, and the file is whole. (The files differ: every run is seeded
// afresh; the unit tests compare the two paths from one state.)
TEST(GenerateCommand, ShortRunOnEveryProcessorAndOnOne) {
    if (tool_is_windows()) GTEST_SKIP() << "the short build of generate is a Linux build";
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) first += 1;
    const std::regex expected_out(
        "Written 0 lines of measurements\\.\n"
        "Written 100\\.00k lines of measurements\\.\n"
        "Written 200\\.00k lines of measurements\\.\n"
        "Written " + std::to_string(STATIONBENCH_SHORT_GENERATE_LINE_COUNT) +
        " lines of measurements in [0-9]+\\.[0-9]{2} seconds\n");
    for (bool one_processor : {false, true}) {
        SCOPED_TRACE(one_processor ? "one processor" : "every processor");
        // The tool inherits the mask of the thread that starts it.
        cpu_set_t mask = allowed;
        if (one_processor) {
            CPU_ZERO(&mask);
            CPU_SET(first, &mask);
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof(mask), &mask), 0);
        TempFolder folder;
        ToolRunOptions options;
        options.tool_path = STATIONBENCH_SHORT_GENERATE_TOOL_PATH;
        ToolResult result = tool_run_with({"generate"}, folder.path, options);
        ASSERT_EQ(sched_setaffinity(0, sizeof(allowed), &allowed), 0);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0u);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(std::regex_match(result.out, expected_out)) << result.out;
        EXPECT_EQ(generated_lines(folder.read("measurements.txt")), (size_t)STATIONBENCH_SHORT_GENERATE_LINE_COUNT);
    }
}
