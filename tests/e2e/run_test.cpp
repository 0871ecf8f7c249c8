// The run command end to end: result lines on small files, the timing lines,
// the attempt index, a missing or unusable measurements.txt, one that shrinks
// while it is read, and a standard output that nobody reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "tool_process.h"

static const char RUNNING_LINE[] = "Running Attempt index 0...\n";


// "Reading - 1.23457M ticks - 0.000514s - 0.514403ms" and its two siblings.
static const std::regex TIMING_LINES(
    "Reading - [0-9]+(\\.[0-9]{5}[kMGT])? ticks - [0-9]+\\.[0-9]{6}s - [0-9]+\\.[0-9]{6}ms\n"
    "Output - [0-9]+(\\.[0-9]{5}[kMGT])? ticks - [0-9]+\\.[0-9]{6}s - [0-9]+\\.[0-9]{6}ms\n"
    "Overall - [0-9]+(\\.[0-9]{5}[kMGT])? ticks - [0-9]+\\.[0-9]{6}s - [0-9]+\\.[0-9]{6}ms\n");

// Checks the whole output of a successful run of the attempt with the given
// index and returns its result line.
static std::string run_result_line(const std::vector<std::string> &arguments, const TempFolder &folder,
                                   const char *index = "0") {
    ToolResult result = tool_run(arguments, folder.path);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0u);
    EXPECT_EQ(result.err, "");
    const std::string &out = result.out;
    std::string running = std::string("Running Attempt index ") + index + "...\n";
    if (out.compare(0, running.size(), running) != 0) {
        ADD_FAILURE() << "no running line in " << out;
        return "";
    }
    size_t result_end = out.find("}\n");
    if (result_end == std::string::npos) {
        ADD_FAILURE() << "no result line in " << out;
        return "";
    }
    result_end += 2;
    EXPECT_TRUE(std::regex_match(out.substr(result_end), TIMING_LINES)) << out.substr(result_end);
    return out.substr(running.size(), result_end - running.size());
}

struct ResultCase {
    const char *what;
    std::string file;
    std::string expected;
};

TEST(RunCommand, ResultLines) {
    // Home slots (djb2 & 511): a 6, b 7, gw 3, Ab and BA 264, gs and wc 511.
    const ResultCase cases[] = {
        {"one line", "a;1.0\n", "{a=1.0/1.0/1.0}\n"},
        {"min mean max", "b;-1.5\nb;2.5\n", "{b=-1.5/0.5/2.5}\n"},
        {"slot order, not file order", "b;1.0\ngw;2.0\nb;3.0\n", "{gw=2.0/2.0/2.0, b=1.0/2.0/3.0}\n"},
        {"collision takes the next slot", "BA;1.0\nAb;2.0\nBA;3.0\n", "{BA=1.0/2.0/3.0, Ab=2.0/2.0/2.0}\n"},
        {"wrap from slot 511", "gs;1.0\nwc;2.0\n", "{wc=2.0/2.0/2.0, gs=1.0/1.0/1.0}\n"},
        {"no complete line", "abc", "{}\n"},
        {"incomplete last line", "a;1.0\nb;2.0", "{a=1.0/1.0/1.0}\n"},
        {"last line ends in ;", "a;1.0\nb;", "{a=1.0/1.0/1.0}\n"},
        {"line without ;", "xyz\nb;2.0\n", "{xyz\nb=2.0/2.0/2.0}\n"},
        {"several ;", "a;1;2.5\n", "{a=12.5/12.5/12.5}\n"},
        {"no point", "a;12\na;-\na;\n", "{a=0.0/0.0/0.0}\n"},
        {"two decimals", "a;12.34\na;-0.99\n", "{a=-0.9/5.7/12.3}\n"},
        {"stray bytes", "a;1x2.5\n", "{a=12.5/12.5/12.5}\n"},
        {"CR LF", "a;1.5\r\nb;-2.5\r\n", "{a=1.5/1.5/1.5, b=-2.5/-2.5/-2.5}\n"},
        {"empty name", ";5.0\na;1.0\n;7.0\n", "{a=1.0/1.0/1.0}\n"},
        // Bo 310, Bonn 338, bo 342.
        {"names match whole", "Bo;1.0\nBonn;2.0\nbo;3.0\nBo;5.0\n", "{Bo=1.0/3.0/5.0, Bonn=2.0/2.0/2.0, bo=3.0/3.0/3.0}\n"},
        // Bowupztutux and Bo share the hash 5862198 (slot 310): the length
        // keeps the prefix from matching the longer name.
        {"same hash, one name a prefix of the other", "Bowupztutux;1.0\nBo;2.0\nBo;4.0\n",
         "{Bowupztutux=1.0/1.0/1.0, Bo=2.0/3.0/4.0}\n"},
        // 0 + 3 x 0.1 lies just above 0.3, so the mean lies just above 0.15;
        // (10 x 0 + 3) / 10 would give 0.1, as the exact sum does.
        {"tenths times 0.1", "a;0.3\na;0.0\n", "{a=0.0/0.2/0.3}\n"},
        {"negative zero", "a;-0.0\na;0.0\n", "{a=-0.0/0.0/-0.0}\n"},
        // The sum of nothing but -0.0 is -0.0.
        {"only negative zero", "f;-0.0\n", "{f=-0.0/-0.0/-0.0}\n"},
        // -5.0 + 3.8 + 1.2 in file order is -2.2e-16, not the exact 0.
        {"a zero sum that is not one", "z;-5.0\nz;3.8\nz;1.2\n", "{z=-5.0/-0.0/3.8}\n"},
        {"positive zero first", "a;0.0\na;-0.0\n", "{a=0.0/0.0/0.0}\n"},
        {"halfway mean rounds away from zero", "a;0.0\na;0.5\nb;-0.0\nb;-0.5\n", "{a=0.0/0.3/0.5, b=-0.5/-0.3/-0.0}\n"},
        {"UTF-8 name", "Ab\xc3\xa9" "ch\xc3\xa9;29.4\n", "{Ab\xc3\xa9" "ch\xc3\xa9=29.4/29.4/29.4}\n"},
    };
    TempFolder folder;
    for (const ResultCase &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        folder.write("measurements.txt", test_case.file);
        // Every attempt prints Attempt 01's line.
        for (const std::string &index : tool_attempt_indices()) {
            SCOPED_TRACE(index);
            EXPECT_EQ(run_result_line({"run", index}, folder, index.c_str()), test_case.expected);
        }
    }
}

// A plain model of the table for files with many names: djb2, linear probing
// over 512 slots from the home slot, names never removed.
struct ModelStation {
    std::string name;
    double sum = 0;
    double min = 0;
    double max = 0;
    unsigned long count = 0;
};

static unsigned model_hash(const std::string &name) {
    unsigned hash = 5381;
    for (unsigned char byte : name) hash = hash * 33 + byte;
    return hash;
}

static void model_add(std::vector<ModelStation> &slots, const std::string &name, double value) {
    unsigned home = model_hash(name) % 512;
    for (unsigned step = 0; step < 512; step += 1) {
        ModelStation &slot = slots[(home + step) % 512];
        if (slot.count == 0) {
            slot = {name, value, value, value, 1};
            return;
        }
        if (slot.name == name) {
            slot.sum += value;
            slot.min = value < slot.min ? value : slot.min;
            slot.max = value > slot.max ? value : slot.max;
            slot.count += 1;
            return;
        }
    }
}

// Values are chosen so that no mean lies halfway between two tenths, where the
// C library's rounding differs from the tool's.
static std::string model_result(const std::vector<ModelStation> &slots) {
    std::string line = "{";
    for (const ModelStation &slot : slots) {
        if (slot.count == 0) continue;
        char numbers[96];
        snprintf(numbers, sizeof(numbers), "=%.1f/%.1f/%.1f", slot.min, slot.sum / (double)slot.count, slot.max);
        if (line.size() > 1) line += ", ";
        line += slot.name + numbers;
    }
    return line + "}\n";
}

TEST(RunCommand, MoreThan512NamesKeepsTheFirst512) {
    std::vector<ModelStation> slots(512);
    std::string file;
    for (int i = 0; i < 600; i += 1) {
        std::string name = "Station " + std::to_string(i);
        int tenths = (i * 37) % 400 - 200;  // -20.0 to 19.9
        char text[16];
        snprintf(text, sizeof(text), "%s%d.%d", tenths < 0 ? "-" : "", (tenths < 0 ? -tenths : tenths) / 10,
                 (tenths < 0 ? -tenths : tenths) % 10);
        file += name + ";" + text + "\n";
        model_add(slots, name, tenths / 10.0);
    }
    // Readings of kept names after the table is full still count; dropped ones stay out.
    file += "Station 3;30.0\nStation 599;1.0\n";
    model_add(slots, "Station 3", 30.0);
    model_add(slots, "Station 599", 1.0);
    std::string expected = model_result(slots);
    EXPECT_EQ(expected.find("Station 512="), std::string::npos);
    EXPECT_NE(expected.find("Station 511="), std::string::npos);
    TempFolder folder;
    folder.write("measurements.txt", file);
    for (const std::string &index : tool_attempt_indices()) {
        EXPECT_EQ(run_result_line({"run", index}, folder, index.c_str()), expected);
    }
}

TEST(RunCommand, FileOfExactlyOnePage) {
    const long page = 4096;
    const char *tails[] = {"", "s;2.0", "s;", "s;-", "s;1.", "s"};
    TempFolder folder;
    for (const char *tail_text : tails) {
        std::string tail = tail_text;
        SCOPED_TRACE(tail);
        long fixed = 5 + (long)tail.size();
        long lines = (page - fixed - 7) / 6;
        std::string first_name(page - fixed - 6 * lines, 'p');
        std::string file = first_name + ";1.0\n";
        for (long i = 0; i < lines; i += 1) file += "s;2.0\n";
        file += tail;
        ASSERT_EQ((long)file.size(), page);
        std::vector<ModelStation> slots(512);
        model_add(slots, first_name, 1.0);
        for (long i = 0; i < lines; i += 1) model_add(slots, "s", 2.0);
        folder.write("measurements.txt", file);
        for (const std::string &index : tool_attempt_indices()) {
            EXPECT_EQ(run_result_line({"run", index}, folder, index.c_str()), model_result(slots));
        }
    }
}

TEST(RunCommand, IndexSelectsOrRefuses) {
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\n");
    // No index, a non-number and 2^32 all run attempt 0.
    for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
             {"run"}, {"run", "0"}, {"run", "x"}, {"run", "4294967296"}, {"run", "000", "9"}}) {
        SCOPED_TRACE(arguments.back());
        EXPECT_EQ(run_result_line(arguments, folder), "{a=1.0/1.0/1.0}\n");
    }
    struct Refused {
        std::string index;
        std::string shown;
    };
    // The first index past the registry, also as 2^32 more and with a
    // leading zero, and the largest.
    const size_t count = tool_attempt_labels().size();
    const std::string past = std::to_string(count);
    const Refused refused[] = {
        {past, past}, {std::to_string(4294967296ull + count), past}, {"4294967295", "4294967295"}, {"0" + past, past}};
    for (const Refused &test_case : refused) {
        SCOPED_TRACE(test_case.index);
        ToolResult result = tool_run({"run", test_case.index}, folder.path);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.out, "Invalid Attempt index " + test_case.shown + " - Valid attempts are from 0 to " +
                                  std::to_string(count - 1) + "\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_code, tool_visible_exit_code(0x20000004));
    }
}

struct FatalCase {
    const char *what;
    int kind;  // 0 missing, 1 directory, 2 empty file, 3 FIFO
    uint32_t linux_code;
    uint32_t windows_code;
};

// Windows opens no directory as a file (access denied) and maps no empty file.
// A FIFO is refused at once on Linux, with the kernel's answer to a mapping of
// it, rather than waited on for a writer; Wine opens it without waiting, and
// the mapping refuses it as it refuses an empty file.
static const FatalCase FATAL_CASES[] = {
    {"missing", 0, 2, 2},
    {"directory", 1, 21, 5},
    {"empty", 2, 22, 1006},
    {"FIFO", 3, 19, 1006},
};

static uint32_t fatal_case_code(const FatalCase &test_case) {
    return tool_is_windows() ? test_case.windows_code : test_case.linux_code;
}

static void prepare_fatal_case(const TempFolder &folder, const FatalCase &test_case) {
    if (test_case.kind == 1) mkdir(folder.file("measurements.txt").c_str(), 0755);
    if (test_case.kind == 2) folder.write("measurements.txt", "");
    if (test_case.kind == 3) mkfifo(folder.file("measurements.txt").c_str(), 0644);
}

TEST(RunCommand, UnusableFileEndsWithTheSystemMessage) {
    for (const FatalCase &test_case : FATAL_CASES) {
        for (const std::string &index : tool_attempt_indices()) {
            SCOPED_TRACE(test_case.what);
            SCOPED_TRACE(index);
            TempFolder folder;
            prepare_fatal_case(folder, test_case);
            ToolResult result = tool_run({"run", index}, folder.path);
            EXPECT_TRUE(result.exited);
            EXPECT_EQ(result.out, "Running Attempt index " + index + "...\n");
            uint32_t code = fatal_case_code(test_case);
            EXPECT_EQ(result.err, "Program terminated due to a fatal error: " + tool_system_error_text(code));
            EXPECT_EQ(result.exit_code, tool_visible_exit_code(code));
        }
    }
}

TEST(BenchmarkCommand, UnusableFileEndsAfterTheFirstWarmUpLine) {
    for (const FatalCase &test_case : FATAL_CASES) {
        SCOPED_TRACE(test_case.what);
        TempFolder folder;
        prepare_fatal_case(folder, test_case);
        ToolResult result = tool_run({"benchmark"}, folder.path);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.out, "Attempt 01 - Warmup #0\n");
        uint32_t code = fatal_case_code(test_case);
        EXPECT_EQ(result.err, "Program terminated due to a fatal error: " + tool_system_error_text(code));
        EXPECT_EQ(result.exit_code, tool_visible_exit_code(code));
    }
}

// Whether the process has ended (a zombie not yet waited for, or gone).
static bool test_process_has_ended(int process) {
    std::string stat = tool_proc_file("/proc/" + std::to_string(process) + "/stat");
    size_t name_end = stat.rfind(')');
    return name_end == std::string::npos || name_end + 2 >= stat.size() || stat[name_end + 2] == 'Z';
}

// Waits up to 30 seconds for the tool to map the file; false when it ends
// first, or never does.
static bool test_file_mapped(int tool, const std::string &path) {
    std::string maps = "/proc/" + std::to_string(tool) + "/maps";
    for (int poll = 0; poll < 30000; poll += 1) {
        std::string text = tool_proc_file(maps);
        // Empty while the tool is still being started (its maps are
        // unreadable during exec) and once it has ended.
        if (text.empty() && test_process_has_ended(tool)) return false;
        if (text.find(path) != std::string::npos) return true;
        usleep(1000);
    }
    return false;
}

// A sparse file of 64 GiB of zero bytes in the folder, by its whole path: no
// line in it, and its scan takes far longer than any wait for its mapping.
static std::string test_endless_measurements(const TempFolder &folder) {
    char *resolved = realpath(folder.path.c_str(), nullptr);
    EXPECT_NE(resolved, nullptr);
    if (!resolved) return "";
    std::string path = std::string(resolved) + "/measurements.txt";
    free(resolved);
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(file, 0);
    EXPECT_EQ(ftruncate(file, 64ll << 30), 0);
    close(file);
    return path;
}

// Another program shortens the file while the attempt scans it; its advisory
// lock keeps nobody out. The page that is gone ends the run through the fatal
// path with EIO, instead of a bus error without a message, also when the
// tool's parent started it with SIGBUS blocked: a fault on a blocked SIGBUS
// kills without a word.
TEST(RunCommand, FileShortenedWhileScannedEndsWithTheSystemMessage) {
    if (tool_is_windows()) GTEST_SKIP() << "Windows lets no other program shorten a file that is mapped";
    // Every attempt: on the one thread, or on whichever of its threads reads
    // the missing pages; with SIGBUS as a shell leaves it, and blocked.
    struct ShortenedCase {
        std::string index;
        bool bus_blocked;
    };
    std::vector<ShortenedCase> cases;
    for (bool bus_blocked : {false, true}) {
        for (const std::string &index : tool_attempt_indices()) cases.push_back({index, bus_blocked});
    }
    for (const ShortenedCase &test_case : cases) {
        const std::string &index = test_case.index;
        SCOPED_TRACE(index);
        SCOPED_TRACE(test_case.bus_blocked ? "SIGBUS blocked by the parent" : "SIGBUS as a shell leaves it");
        TempFolder folder;
        const std::string path = test_endless_measurements(folder);
        ASSERT_FALSE(path.empty());

        bool shortened = false;
        ToolRunOptions options;
        if (test_case.bus_blocked) options.blocked_signals = {SIGBUS};
        options.while_running = [&](int tool) {
            shortened = test_file_mapped(tool, path) && truncate(path.c_str(), 4096) == 0;
            // Never left to read 64 GiB.
            if (!shortened) kill(tool, SIGKILL);
        };
        ToolResult result = tool_run_with({"run", index}, folder.path, options);
        ASSERT_TRUE(shortened) << "the file was never mapped";
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.out, "Running Attempt index " + index + "...\n");
        EXPECT_EQ(result.err, "Program terminated due to a fatal error: " + tool_system_error_text(5));
        EXPECT_EQ(result.exit_code, 5u);
    }
}

// Ctrl+C in the middle of a command that writes no file (SIGINT; under Wine
// the console's Ctrl+C event): the command ends as a stop, never with the
// exit code of one that finished. On Windows that is STATUS_CONTROL_C_EXIT, as
// Windows' own handler ends a process, where Wine's would end it with 0.
TEST(RunCommand, StoppedByCtrlCEndsAsAStop) {
    const std::vector<std::vector<std::string>> commands = {
        {"run"},
        {"benchmark", "--attempts", "0", "--warmups", "0", "--runs", "1"},
    };
    for (const std::vector<std::string> &command : commands) {
        SCOPED_TRACE(command[0]);
        TempFolder folder;
        const std::string path = test_endless_measurements(folder);
        ASSERT_FALSE(path.empty());
        bool stopped = false;
        ToolRunOptions options;
        options.while_running = [&](int tool) {
            stopped = test_file_mapped(tool, path) && kill(tool, SIGINT) == 0;
            // Never left to read 64 GiB.
            for (int poll = 0; poll < 10000 && !test_process_has_ended(tool); poll += 1) usleep(1000);
            if (!test_process_has_ended(tool)) kill(tool, SIGKILL);
        };
        ToolResult result = tool_run_with(command, folder.path, options);
        ASSERT_TRUE(stopped) << "the file was never mapped";
        EXPECT_EQ(result.err, "");
        if (tool_is_windows()) {
            EXPECT_TRUE(result.exited);
            EXPECT_EQ(result.exit_code, 0xC000013Au);
        } else {
            EXPECT_FALSE(result.exited) << result.exit_code;
        }
    }
}

struct ReaderGoneCase {
    std::vector<std::string> arguments;
    uint32_t exit_code;
};

// Standard output on a pipe whose reader has gone, as in `stationbench run |
// head -c 1`: the text is lost, and the command goes on to its own exit code.
TEST(RunCommand, ReaderGoneFromStandardOutputKeepsTheExitCode) {
    const ReaderGoneCase cases[] = {
        {{"run"}, 0},
        {{"benchmark"}, 0},
        {{"run", std::to_string(tool_attempt_labels().size())}, 0x20000004},
        {{"Run"}, 0x20000003},
    };
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\nb;2.0\n");
    for (const ReaderGoneCase &test_case : cases) {
        SCOPED_TRACE(test_case.arguments[0]);
        ToolRunOptions options;
        options.output_reader_gone = true;
        ToolResult result = tool_run_with(test_case.arguments, folder.path, options);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, tool_visible_exit_code(test_case.exit_code));
        EXPECT_EQ(result.err, "");
    }
}
