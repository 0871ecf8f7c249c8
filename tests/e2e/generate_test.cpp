// The generate command as a process: on every processor and on one, files it
// cannot create, a disk that fills up while it writes, a standard output that
// nobody reads, and runs that are stopped, killed, or overlap with others.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "temp_folder.h"
#include "tool_process.h"

enum CreateFailureKind {
    CREATE_FAILURE_FOLDER,        // a folder named measurements.txt
    CREATE_FAILURE_FIFO,          // a FIFO named measurements.txt
    CREATE_FAILURE_UNWRITABLE,    // a folder without write permission
};

struct CreateFailureCase {
    const char *what;
    CreateFailureKind kind;
    uint32_t linux_code;
    uint32_t windows_code;  // 0: not a Windows case
};

TEST(GenerateCommand, FileThatCannotBeCreatedEndsBeforeAnyOutput) {
    const CreateFailureCase cases[] = {
        // Windows refuses to open a directory as a file with access denied.
        {"a directory named measurements.txt", CREATE_FAILURE_FOLDER, 21, 5},
        // Refused at once, with the kernel's answer to a mapping of it, rather
        // than waited on for a reader. Wine opens a FIFO without waiting, and
        // the run would go on to write its whole file.
        {"a FIFO named measurements.txt", CREATE_FAILURE_FIFO, 19, 0},
        // Root writes into any folder, so this one says nothing when run as root.
        {"a folder without write permission", CREATE_FAILURE_UNWRITABLE, 13, 5},
    };
    for (const CreateFailureCase &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        if (test_case.kind == CREATE_FAILURE_UNWRITABLE && geteuid() == 0) continue;
        if (tool_is_windows() && test_case.windows_code == 0) continue;
        TempFolder folder;
        std::string name = folder.file("measurements.txt");
        if (test_case.kind == CREATE_FAILURE_FOLDER) ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
        if (test_case.kind == CREATE_FAILURE_FIFO) ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
        if (test_case.kind == CREATE_FAILURE_UNWRITABLE) ASSERT_EQ(chmod(folder.path.c_str(), 0500), 0);
        uint32_t code = tool_is_windows() ? test_case.windows_code : test_case.linux_code;
        ToolResult result = tool_run({"generate"}, folder.path);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "Program terminated due to a fatal error: " + tool_system_error_text(code));
        EXPECT_EQ(result.exit_code, tool_visible_exit_code(code));
        EXPECT_FALSE(std::filesystem::exists(folder.file("measurements.txt.partial")));
    }
}

// Counts the lines of a generated file, each checked for its form: a name of
// at least 3 bytes, ";", and a temperature with one decimal.
// Everything a pipe gives until its writers close it; closes it.
static std::string generate_test_read_all(int descriptor) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(descriptor, buffer, sizeof(buffer))) > 0;) text.append(buffer, (size_t)got);
    close(descriptor);
    return text;
}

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
// short, the retry fails (SIGXFSZ, which the tool ignores, would otherwise end
// it without a word), and the process ends with the error instead of the
// closing line and exit code 0. The partial file goes with it, and the earlier
// measurements.txt is left as it was. (FullFileSystemEndsWithTheWriteError...
// below fills a real file system.)
TEST(GenerateCommand, FullDiskEndsWithTheWriteErrorAndLeavesTheEarlierFile) {
    if (tool_is_windows()) GTEST_SKIP() << "the file size limit is a Linux process limit";
    const uint64_t limit = 1000000;
    TempFolder folder;
    const std::string earlier(3 * limit, '#');
    folder.write("measurements.txt", earlier);
    ToolRunOptions options;
    options.file_size_limit = limit;
    ToolResult result = tool_run_with({"generate"}, folder.path, options);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.out, "Written 0 lines of measurements.\n");
    EXPECT_EQ(result.err, "Program terminated due to a fatal error: File too large\n");
    EXPECT_EQ(result.exit_code, tool_visible_exit_code(27));
    EXPECT_EQ(folder.read("measurements.txt"), earlier);
    EXPECT_FALSE(std::filesystem::exists(folder.file("measurements.txt.partial")));
}

// What a generate on a file system of its own saw, sent back from the child
// that mounted it.
struct FullFileSystemReport {
    std::string skipped;  // why it could not run, or empty
    ToolResult result;
    bool earlier_kept = false;
    bool partial_left = false;
};

// In a child of its own: a user and mount namespace (root needs none, but it
// works for root and for other users where the system allows them), a tmpfs
// of a mebibyte on the folder, the earlier file in it, and the whole generate.
static FullFileSystemReport generate_on_full_file_system(const std::string &folder, const std::string &earlier) {
    int report_pipe[2];
    FullFileSystemReport report;
    if (pipe(report_pipe) != 0) {
        report.skipped = "no pipe";
        return report;
    }
    uid_t user = geteuid();
    gid_t group = getegid();
    pid_t child = fork();
    if (child == 0) {
        close(report_pipe[0]);
        std::string text;
        auto map = [](const char *file, const std::string &line) {
            int out = open(file, O_WRONLY);
            bool written = out >= 0 && write(out, line.data(), line.size()) == (ssize_t)line.size();
            if (out >= 0) close(out);
            return written;
        };
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            text = std::string("S") + "no user and mount namespace: " + strerror(errno);
        } else if (!map("/proc/self/setgroups", "deny") ||
                   !map("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") ||
                   !map("/proc/self/gid_map", "0 " + std::to_string(group) + " 1") ||
                   mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                   mount("stationbench-test", folder.c_str(), "tmpfs", 0, "size=1m") != 0) {
            text = std::string("S") + "no tmpfs in the namespace: " + strerror(errno);
        } else {
            std::ofstream(folder + "/measurements.txt", std::ios::binary) << earlier;
            ToolResult result = tool_run({"generate"}, folder);
            std::ifstream in(folder + "/measurements.txt", std::ios::binary);
            std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            text = "R" + std::to_string(result.exited) + "\n" + std::to_string(result.exit_code) + "\n" +
                   std::to_string(kept == earlier) + "\n" +
                   std::to_string(access((folder + "/measurements.txt.partial").c_str(), F_OK) == 0) + "\n" +
                   result.out + '\0' + result.err;
        }
        ssize_t ignored = write(report_pipe[1], text.data(), text.size());
        (void)ignored;
        _exit(0);
    }
    close(report_pipe[1]);
    std::string text = generate_test_read_all(report_pipe[0]);
    waitpid(child, nullptr, 0);
    if (text.empty() || text[0] == 'S') {
        report.skipped = text.empty() ? "the child reported nothing" : text.substr(1);
        return report;
    }
    std::istringstream lines(text.substr(1));
    std::string exited, code, kept, partial;
    std::getline(lines, exited);
    std::getline(lines, code);
    std::getline(lines, kept);
    std::getline(lines, partial);
    std::string rest((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
    size_t split = rest.find('\0');
    report.result.exited = exited == "1";
    report.result.exit_code = (uint32_t)std::stoul(code);
    report.earlier_kept = kept == "1";
    report.partial_left = partial == "1";
    report.result.out = rest.substr(0, split);
    report.result.err = split == std::string::npos ? "" : rest.substr(split + 1);
    return report;
}

// A file system that fills up: ENOSPC (28) ends the run, the partial file goes,
// and the earlier file, which the run never opened for writing, stays whole.
TEST(GenerateCommand, FullFileSystemEndsWithTheWriteErrorAndLeavesTheEarlierFile) {
    if (tool_is_windows()) GTEST_SKIP() << "the file system is mounted in a Linux namespace";
    TempFolder folder;
    const std::string earlier(200000, '#');
    FullFileSystemReport report = generate_on_full_file_system(folder.path, earlier);
    if (!report.skipped.empty()) GTEST_SKIP() << report.skipped;
    EXPECT_TRUE(report.result.exited);
    EXPECT_EQ(report.result.exit_code, 28u);
    EXPECT_EQ(report.result.err, "Program terminated due to a fatal error: No space left on device\n");
    EXPECT_EQ(report.result.out.find("lines of measurements in"), std::string::npos) << report.result.out;
    EXPECT_TRUE(report.earlier_kept);
    EXPECT_FALSE(report.partial_left);
}

// Another program reading the file keeps what it opened: generate writes its
// own file and puts it in the place of the name, without waiting for the
// reader, whose view of the earlier file does not change.
TEST(GenerateCommand, AReaderKeepsTheFileItOpened) {
    if (tool_is_windows()) GTEST_SKIP() << "the short build of generate is a Linux build";
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\n");
    int reader = open(folder.file("measurements.txt").c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(flock(reader, LOCK_SH), 0);
    ToolRunOptions options;
    options.tool_path = STATIONBENCH_SHORT_GENERATE_TOOL_PATH;
    ToolResult result = tool_run_with({"generate"}, folder.path, options);
    char bytes[16] = {};
    ssize_t got = pread(reader, bytes, sizeof(bytes), 0);
    close(reader);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0u);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(std::string(bytes, got > 0 ? (size_t)got : 0), "a;1.0\n");
    EXPECT_EQ(generated_lines(folder.read("measurements.txt")), (size_t)STATIONBENCH_SHORT_GENERATE_LINE_COUNT);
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

// ---- stopped, killed and overlapping runs ------------------------------------------

static const char EARLIER_FILE[] = "a;1.0\n";
static const char EARLIER_RESULT[] = "{a=1.0/1.0/1.0}\n";
static const char FIRST_PROGRESS_LINE[] = "Written 0 lines of measurements.\n";

// A short generate held in the middle of its run: its standard output is a
// pipe of one page with room for the first progress line alone, so that it
// waits in writing the second, with the partial file made and lines in it, and
// before the rename. Reading the pipe lets it go on.
struct HeldGenerate {
    pid_t process = -1;
    int out = -1;
    int err = -1;
    size_t filler = 0;  // bytes in the pipe before the tool's
};

static void held_generate_start(HeldGenerate *held, const std::string &folder, int ignored_signal = 0) {
    int out[2];
    int err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    ASSERT_GE(fcntl(out[1], F_SETPIPE_SZ, 4096), 0);
    int capacity = fcntl(out[1], F_GETPIPE_SZ);
    ASSERT_GT(capacity, (int)sizeof(FIRST_PROGRESS_LINE));
    held->filler = (size_t)capacity - (sizeof(FIRST_PROGRESS_LINE) - 1);
    std::string filler(held->filler, '.');
    ASSERT_EQ(write(out[1], filler.data(), filler.size()), (ssize_t)filler.size());
    held->process = fork();
    if (held->process == 0) {
        signal(SIGPIPE, SIG_DFL);
        if (ignored_signal != 0) signal(ignored_signal, SIG_IGN);
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (chdir(folder.c_str()) != 0) _exit(127);
        execl(STATIONBENCH_SHORT_GENERATE_TOOL_PATH, STATIONBENCH_SHORT_GENERATE_TOOL_PATH, "generate", (char *)nullptr);
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    held->out = out[0];
    held->err = err[0];
    // Until the first progress line has filled the pipe, or the tool has
    // ended: a minute at most, for a run that would take milliseconds.
    for (int poll = 0; poll < 60000; poll += 1) {
        int queued = 0;
        ASSERT_EQ(ioctl(held->out, FIONREAD, &queued), 0);
        if (queued == capacity) return;
        int status;
        ASSERT_EQ(waitpid(held->process, &status, WNOHANG), 0) << "the tool ended before its second progress line";
        usleep(1000);
    }
    FAIL() << "the first progress line never came";
}

// Lets the tool go on, or takes what it left if it has been ended: its output
// after the filler, its error text and its wait status.
static int held_generate_finish(HeldGenerate *held, std::string *out, std::string *err) {
    std::string all = generate_test_read_all(held->out);
    *out = all.size() >= held->filler ? all.substr(held->filler) : all;
    *err = generate_test_read_all(held->err);
    int status = 0;
    waitpid(held->process, &status, 0);
    return status;
}

// Stopped from outside, generate takes its partial file away and ends by the
// signal, as it would have without a handler; the earlier file is untouched.
TEST(GenerateCommand, StopLeavesTheEarlierFileAndNoPartialFile) {
    if (tool_is_windows()) GTEST_SKIP() << "the short build of generate is a Linux build; the Windows stop is below";
    for (int stop_signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(stop_signal));
        TempFolder folder;
        folder.write("measurements.txt", EARLIER_FILE);
        HeldGenerate held;
        held_generate_start(&held, folder.path);
        ASSERT_GT(std::filesystem::file_size(folder.file("measurements.txt.partial")), 0u);
        kill(held.process, stop_signal);
        std::string out, err;
        int status = held_generate_finish(&held, &out, &err);
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), stop_signal);
        // The pipe is read as soon as the signal is sent, and the write may
        // finish before the signal is taken; the closing line never comes.
        EXPECT_EQ(out.compare(0, strlen(FIRST_PROGRESS_LINE), FIRST_PROGRESS_LINE), 0) << out;
        EXPECT_EQ(out.find("lines of measurements in"), std::string::npos) << out;
        EXPECT_EQ(err, "");
        EXPECT_EQ(folder.read("measurements.txt"), EARLIER_FILE);
        EXPECT_FALSE(std::filesystem::exists(folder.file("measurements.txt.partial")));
    }
}

// A hang-up that the process was started with ignored (nohup) stays ignored:
// the run goes on to its whole file.
TEST(GenerateCommand, AnIgnoredHangUpLetsTheRunFinish) {
    if (tool_is_windows()) GTEST_SKIP() << "the short build of generate is a Linux build";
    TempFolder folder;
    HeldGenerate held;
    held_generate_start(&held, folder.path, SIGHUP);
    kill(held.process, SIGHUP);
    std::string out, err;
    int status = held_generate_finish(&held, &out, &err);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(generated_lines(folder.read("measurements.txt")), (size_t)STATIONBENCH_SHORT_GENERATE_LINE_COUNT);
    EXPECT_FALSE(std::filesystem::exists(folder.file("measurements.txt.partial")));
}

// A kill leaves the partial file, which no run takes for measurements.txt;
// the next generate empties it, writes it whole and puts it in place.
TEST(GenerateCommand, APartialFileLeftByAKillIsReplacedByTheNextRun) {
    if (tool_is_windows()) GTEST_SKIP() << "the short build of generate is a Linux build";
    TempFolder folder;
    folder.write("measurements.txt", EARLIER_FILE);
    HeldGenerate held;
    held_generate_start(&held, folder.path);
    kill(held.process, SIGKILL);
    std::string out, err;
    held_generate_finish(&held, &out, &err);
    ASSERT_TRUE(std::filesystem::exists(folder.file("measurements.txt.partial")));
    EXPECT_EQ(folder.read("measurements.txt"), EARLIER_FILE);
    ToolResult run = tool_run({"run"}, folder.path);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_NE(run.out.find(EARLIER_RESULT), std::string::npos) << run.out;

    ToolRunOptions options;
    options.tool_path = STATIONBENCH_SHORT_GENERATE_TOOL_PATH;
    ToolResult next = tool_run_with({"generate"}, folder.path, options);
    EXPECT_TRUE(next.exited);
    EXPECT_EQ(next.exit_code, 0u);
    EXPECT_EQ(generated_lines(folder.read("measurements.txt")), (size_t)STATIONBENCH_SHORT_GENERATE_LINE_COUNT);
    EXPECT_FALSE(std::filesystem::exists(folder.file("measurements.txt.partial")));
}

// While generate writes: a run reads the earlier file whole, or finds none; a
// second generate is refused before it writes anything, and the first one's
// partial file stays its own.
TEST(GenerateCommand, WhileOneRunsARunReadsTheEarlierFileAndASecondIsRefused) {
    if (tool_is_windows()) GTEST_SKIP() << "the short build of generate is a Linux build; the Windows case is below";
    for (bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "an earlier file" : "no earlier file");
        TempFolder folder;
        if (earlier) folder.write("measurements.txt", EARLIER_FILE);
        HeldGenerate held;
        held_generate_start(&held, folder.path);
        struct stat partial;
        ASSERT_EQ(stat(folder.file("measurements.txt.partial").c_str(), &partial), 0);

        ToolResult run = tool_run({"run", "2"}, folder.path);
        EXPECT_TRUE(run.exited);
        if (earlier) {
            EXPECT_EQ(run.exit_code, 0u);
            EXPECT_NE(run.out.find(EARLIER_RESULT), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.exit_code, 2u);
            EXPECT_EQ(run.err, "Program terminated due to a fatal error: " + tool_system_error_text(2));
        }
        ToolResult second = tool_run({"generate"}, folder.path);
        EXPECT_TRUE(second.exited);
        EXPECT_EQ(second.out, "");
        EXPECT_EQ(second.err, "Program terminated due to a fatal error: " + tool_system_error_text(11));
        EXPECT_EQ(second.exit_code, 11u);
        // Neither removed nor made anew; an emptying would show as a hole in
        // the file that the first run finishes.
        struct stat partial_after;
        ASSERT_EQ(stat(folder.file("measurements.txt.partial").c_str(), &partial_after), 0);
        EXPECT_EQ(partial_after.st_ino, partial.st_ino);

        std::string out, err;
        int status = held_generate_finish(&held, &out, &err);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(generated_lines(folder.read("measurements.txt")), (size_t)STATIONBENCH_SHORT_GENERATE_LINE_COUNT);
        EXPECT_FALSE(std::filesystem::exists(folder.file("measurements.txt.partial")));
    }
}

// The Windows tool's whole generate, stopped by Ctrl+C as soon as its partial
// file has lines: a run meanwhile reads the earlier file and a second
// generate is refused (a sharing violation); the console event then takes the
// partial file away. Under Wine a SIGINT to the program's process is the
// event. The tool is held still (SIGSTOP) while the other two run, its file
// open: they take seconds under load, and the tool would meanwhile write past
// the file size limit, whose SIGXFSZ ends it as kill -9 would, with exit code
// 0 and the partial file left.
TEST(GenerateCommand, WindowsCtrlCLeavesTheEarlierFileAndNoPartialFile) {
    if (!tool_is_windows()) GTEST_SKIP() << "the Linux stops are above";
    TempFolder folder;
    folder.write("measurements.txt", EARLIER_FILE);
    bool stopped = false;
    ToolRunOptions options;
    // Should the stop fail, the run ends at a gibibyte, not 13.8 GB.
    options.file_size_limit = 1ull << 30;
    options.while_running = [&](int tool) {
        ASSERT_GT(tool, 0) << "the tool's process was not found";
        std::string partial = folder.file("measurements.txt.partial");
        auto has_lines = [&] {
            std::error_code missing;
            uintmax_t size = std::filesystem::file_size(partial, missing);
            return !missing && size > 0;
        };
        for (int poll = 0; poll < 30000 && !has_lines(); poll += 1) usleep(1000);
        if (has_lines()) {
            EXPECT_EQ(kill(tool, SIGSTOP), 0);
            ToolResult run = tool_run({"run"}, folder.path);
            EXPECT_EQ(run.exit_code, 0u);
            EXPECT_NE(run.out.find(EARLIER_RESULT), std::string::npos) << run.out;
            ToolResult second = tool_run({"generate"}, folder.path);
            EXPECT_EQ(second.out, "");
            EXPECT_EQ(second.exit_code, 32u);
            std::error_code missing;
            EXPECT_LT(std::filesystem::file_size(partial, missing), options.file_size_limit / 2)
                << "the tool wrote on while held";
            stopped = kill(tool, SIGINT) == 0;
            EXPECT_EQ(kill(tool, SIGCONT), 0);
        }
        // Never left to write its 13.8 GB, though its file size limit ends it
        // sooner: most stops take milliseconds, but under Wine on a loaded
        // machine one took more than 10 seconds.
        for (int poll = 0; poll < 120000 && kill(tool, 0) == 0; poll += 1) usleep(1000);
        kill(tool, SIGKILL);
    };
    ToolResult result = tool_run_with({"generate"}, folder.path, options);
    EXPECT_TRUE(stopped);
    // Ended as Windows ends a process on Ctrl+C, not as a success.
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0xC000013Au);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.find("lines of measurements in"), std::string::npos);
    EXPECT_EQ(folder.read("measurements.txt"), EARLIER_FILE);
    EXPECT_FALSE(std::filesystem::exists(folder.file("measurements.txt.partial")));
}

// ---- links ------------------------------------------------------------------------

struct LinkedFileCase {
    const char *what;
    std::vector<std::pair<std::string, std::string>> links;  // link, target; "/" starts an absolute one in the folder
    std::string given;
    std::string written;  // the file that must hold the new lines
    bool earlier;         // whether it held an earlier file
    uint32_t linux_code;  // 0: success
    bool linux_only;
};

// generate at a symbolic link writes the file where the link leads, and the
// link stays: the partial file lies beside the target, and the rename puts
// the new file in the target's place, not in the link's. Links that do not
// end are refused as the system refuses them. The Windows tool finds where a
// Linux link leads as Wine shows it, by the final path of the file it opens.
TEST(GenerateCommand, AFileAtALinkReplacesTheLinksTarget) {
    const LinkedFileCase cases[] = {
        {"a link to a file in another folder", {{"m.txt", "big/m.txt"}}, "m.txt", "big/m.txt", true, 0, false},
        {"a relative link in a folder, to a link",
         {{"m.txt", "big/m.txt"}, {"sub/l.txt", "../m.txt"}},
         "sub/l.txt",
         "big/m.txt",
         true,
         0,
         false},
        {"an absolute link", {{"abs.txt", "/big/m.txt"}}, "abs.txt", "big/m.txt", true, 0, false},
        {"a link given by a path through its folder", {{"sub/l.txt", "../big/m.txt"}}, "./sub/l.txt", "big/m.txt",
         true, 0, false},
        // Wine finds no file there and keeps the name as it is.
        {"a link to a file not there yet", {{"new.txt", "big/new.txt"}}, "new.txt", "big/new.txt", false, 0, true},
        {"links in a loop", {{"a.txt", "b.txt"}, {"b.txt", "a.txt"}}, "a.txt", "", false, 40, true},
    };
    for (const LinkedFileCase &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        if (test_case.linux_only && tool_is_windows()) continue;
        TempFolder folder;
        std::filesystem::create_directory(folder.file("big"));
        std::filesystem::create_directory(folder.file("sub"));
        if (test_case.earlier) folder.write(test_case.written, EARLIER_FILE);
        for (const auto &link : test_case.links) {
            std::string target = link.second[0] == '/' ? folder.path + link.second : link.second;
            std::filesystem::create_symlink(target, folder.file(link.first));
        }
        ToolResult result = tool_run({"generate", "--lines", "2", "--state", "1", "--file", test_case.given},
                                     folder.path);
        EXPECT_TRUE(result.exited);
        if (test_case.linux_code == 0) {
            EXPECT_EQ(result.exit_code, 0u) << result.err;
            EXPECT_EQ(folder.read(test_case.written), "Tirana;10.8\nGeorge Town;32.5\n");
        } else {
            EXPECT_EQ(result.exit_code, test_case.linux_code);
            EXPECT_EQ(result.err, "Program terminated due to a fatal error on \"" + test_case.given +
                                      "\": " + tool_system_error_text(test_case.linux_code));
        }
        for (const auto &link : test_case.links) {
            std::string target = link.second[0] == '/' ? folder.path + link.second : link.second;
            ASSERT_TRUE(std::filesystem::is_symlink(folder.file(link.first))) << link.first;
            EXPECT_EQ(std::filesystem::read_symlink(folder.file(link.first)).string(), target);
        }
        for (const auto &entry : std::filesystem::recursive_directory_iterator(folder.path)) {
            EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
        }
    }
}
