// The tool in a small address space (ulimit -v): every command runs in what
// it needs, and a command that needs more than it can get ends through the
// fatal path with "Cannot allocate memory" (12), wherever that happens, a
// worker thread that cannot be started included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "temp_folder.h"
#include "tool_process.h"

static const uint64_t MIB = 1ull << 20;

static ToolResult run_limited(const std::vector<std::string> &arguments, const std::string &folder, uint64_t limit,
                              const char *tool_path = nullptr) {
    ToolRunOptions options;
    options.address_space_limit = limit;
    options.tool_path = tool_path;
    return tool_run_with(arguments, folder, options);
}

static const char SMALL_FILE[] = "a;1.0\nb;-2.5\na;3.0\n";
static const char SMALL_RESULT[] = "{a=1.0/2.0/3.0, b=-2.5/-2.5/-2.5}\n";

// A gibibyte is far below the 32 GiB that the arena asks for first.
TEST(AddressSpaceLimit, EveryCommandRunsInOneGibibyte) {
    if (tool_is_windows()) GTEST_SKIP() << "the address space limit is a Linux process limit";
    const uint64_t limit = 1024 * MIB;
    TempFolder folder;
    folder.write("measurements.txt", SMALL_FILE);

    ToolResult help = run_limited({"help"}, folder.path, limit);
    EXPECT_TRUE(help.exited);
    EXPECT_EQ(help.exit_code, 0u);
    EXPECT_EQ(help.err, "");
    EXPECT_NE(help.out.find("Usage: stationbench COMMAND"), std::string::npos) << help.out;

    ASSERT_FALSE(tool_attempt_indices().empty());
    for (const std::string &index : tool_attempt_indices()) {
        SCOPED_TRACE(index);
        ToolResult run = run_limited({"run", index}, folder.path, limit);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.exit_code, 0u);
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find(SMALL_RESULT), std::string::npos) << run.out;
    }

    // The whole command, its threads, their buffers and their arenas.
    TempFolder generate_folder;
    ToolResult generate = run_limited({"generate"}, generate_folder.path, limit, STATIONBENCH_SHORT_GENERATE_TOOL_PATH);
    EXPECT_TRUE(generate.exited);
    EXPECT_EQ(generate.exit_code, 0u);
    EXPECT_EQ(generate.err, "");
    EXPECT_NE(generate.out.find("lines of measurements in"), std::string::npos) << generate.out;
}

// A file that does not fit what is left of the address space: its mapping is
// refused, after the command has begun.
TEST(AddressSpaceLimit, AFileLargerThanTheLimitIsRefused) {
    if (tool_is_windows()) GTEST_SKIP() << "the address space limit is a Linux process limit";
    TempFolder folder;
    int file = open(folder.file("measurements.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(ftruncate(file, 2048 * MIB), 0);
    close(file);
    ToolResult run = run_limited({"run"}, folder.path, 1024 * MIB);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.out, "Running Attempt index 0...\n");
    EXPECT_EQ(run.err, "Program terminated due to a fatal error: " + tool_system_error_text(12));
    EXPECT_EQ(run.exit_code, 12u);
}

// Under a limit that the arena's first reservation is far past, it asks again
// for a few MiB, not for as much as is left: a file that takes most of what
// is left is mapped beside it. The file's 40 MiB and the arena's halves of
// its first 32 GiB down to 32 MiB, the largest that fits 64 MiB, would not fit.
TEST(AddressSpaceLimit, AFileThatFitsOnlyBesideASmallArenaIsRead) {
    if (tool_is_windows()) GTEST_SKIP() << "the address space limit is a Linux process limit";
    TempFolder folder;
    std::string lines;
    lines.reserve(40 * MIB + 64);
    while (lines.size() < 40 * MIB) lines += SMALL_FILE;
    folder.write("measurements.txt", lines);
    lines.clear();
    ToolResult run = run_limited({"run", "0"}, folder.path, 64 * MIB);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_NE(run.out.find(SMALL_RESULT), std::string::npos) << run.out;
}

// An attempt on every processor starts its workers after everything else
// that its run needs of the address space but their merge; under a limit just
// short of their stacks a start fails, and the run must end through the fatal
// path, not use a thread it does not have. The limit is found on the tool
// itself: the smallest at which the run succeeds, to 64 KiB, by halving the
// range; just below it the last worker's stack is what does not fit. Every run
// on the way must end with 0 or 12, never by a signal.
static void expect_worker_start_failure_is_fatal(const std::string &index) {
    TempFolder folder;
    // Past the 1 MiB of its smallest claim, so that it has two claims and
    // starts a worker for the second.
    std::string two_claims;
    while (two_claims.size() <= MIB) two_claims += SMALL_FILE;
    folder.write("measurements.txt", two_claims);
    const std::string running = "Running Attempt index " + index + "...\n";
    const std::string out_of_memory = "Program terminated due to a fatal error: " + tool_system_error_text(12);

    // Whether the run at this limit succeeded; anything else than 0 and a
    // fatal 12 fails the test.
    auto succeeds = [&](uint64_t limit) {
        ToolResult run = run_limited({"run", index}, folder.path, limit);
        EXPECT_TRUE(run.exited) << "ended by a signal at a limit of " << limit;
        if (run.exit_code == 0) return true;
        EXPECT_EQ(run.exit_code, 12u) << limit;
        EXPECT_EQ(run.err, out_of_memory) << limit;
        return false;
    };
    const uint64_t step = 64 * 1024;
    uint64_t low = 1;                 // steps: fails
    uint64_t high = 1024 * MIB / step;  // succeeds
    ASSERT_TRUE(succeeds(high * step));
    while (high - low > 1) {
        uint64_t middle = (low + high) / 2;
        if (succeeds(middle * step)) {
            high = middle;
        } else {
            low = middle;
        }
        if (testing::Test::HasFailure()) return;
    }
    // Below the smallest limit that works: the workers' stacks, each larger
    // than a step, are the last thing not to fit.
    for (uint64_t below = 1; below <= 3; below += 1) {
        SCOPED_TRACE(below);
        ToolResult run = run_limited({"run", index}, folder.path, (high - below) * step);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.out, running);
        EXPECT_EQ(run.err, out_of_memory);
        EXPECT_EQ(run.exit_code, 12u);
    }
}

TEST(AddressSpaceLimit, AWorkerThatCannotStartEndsWithTheSystemMessage) {
    if (tool_is_windows()) GTEST_SKIP() << "the address space limit is a Linux process limit";
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "with one processor no attempt starts a worker";
    size_t tried = 0;
    for (size_t index = 0; index < tool_attempts().size(); index += 1) {
        if (tool_attempts()[index].threads != "all") continue;
        SCOPED_TRACE(tool_attempts()[index].label);
        expect_worker_start_failure_is_fatal(std::to_string(index));
        tried += 1;
    }
    EXPECT_GE(tried, 1u) << "no attempt runs on every processor";
}
