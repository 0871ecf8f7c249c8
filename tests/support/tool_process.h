// Runs the built tool as a separate process in a given folder and collects what
// it wrote and how it ended. The same tests drive either build of the tool: the
// Linux program directly, or the Windows program under Wine when the
// environment names it (STATIONBENCH_WINE_TOOL, with STATIONBENCH_WINE_LAUNCHER
// for the launcher that reports its whole exit code).
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

struct ToolResult {
    std::string out;
    std::string err;
    uint32_t exit_code;  // as far as the platform passes it on
    bool exited;         // false when a signal ended the process
};

ToolResult tool_run(const std::vector<std::string> &arguments, const std::string &folder);

// How a run differs from the plain one; which ones the Windows runner takes,
// its comments say.
struct ToolRunOptions {
    // Standard output on a pipe whose reader has gone before the tool starts,
    // as in `stationbench run | head -c 0`. Both runners.
    bool output_reader_gone = false;
    // The size of any file that the tool writes limited to this many bytes (0:
    // no limit): a stand-in for a disk that fills up. The tool starts with the
    // default action for SIGXFSZ, as a shell leaves it. Under Wine the signal
    // ends the Windows tool at the limit, which makes it only a cap on a run
    // that goes on too long. The two below are Linux only.
    uint64_t file_size_limit = 0;
    // The tool's address space limited to this many bytes (0: no limit), as
    // `ulimit -v` limits it.
    uint64_t address_space_limit = 0;
    // Signals blocked when the tool starts, as a parent that blocked them
    // passes its mask on.
    std::vector<int> blocked_signals;
    // Called with the tool's process id while it runs, before its output is
    // read. The Windows tool's is the Linux process in which Wine runs it
    // (-1 when it cannot be found), to which a SIGINT comes as Ctrl+C.
    std::function<void(int)> while_running;
    // Another build of the tool in place of the shipped one (Linux only, as
    // are the options below).
    const char *tool_path = nullptr;
    // The first entry of the tool's argument vector, in place of its path.
    const char *program_name = nullptr;
};

ToolResult tool_run_with(const std::vector<std::string> &arguments, const std::string &folder,
                         const ToolRunOptions &options);

// A file of /proc as far as it can be read: empty for a process that has gone,
// and cut short when it goes while the file is read (where a stream would throw).
std::string tool_proc_file(const std::string &path);

// True when the runner drives the Windows tool.
bool tool_is_windows();

// Windows only: the tool started as a detached process, without a console.
ToolResult tool_run_without_console(const std::vector<std::string> &arguments, const std::string &folder);

// The exit code that a caller of the tool sees for the code the tool exits with:
// Linux keeps only its low 8 bits, Windows all 32.
uint32_t tool_visible_exit_code(uint32_t code);

// An argument's bytes as the tool finds them on its command line: unchanged on
// Linux; on Windows the command line comes in the ANSI code page.
std::string tool_argument_text(const std::string &argument);

// The system's own text for an error code, as the tool's fatal-error message
// quotes it.
std::string tool_system_error_text(uint32_t code);

// The header line of `attempts`, without its line feed.
#define TOOL_ATTEMPTS_HEADER "index\tlabel\tthreads\tmeasured_against\treading"

// One row of `attempts`, its fields as the tool prints them; the index is the
// row's position.
struct ToolAttempt {
    std::string label;
    std::string threads;           // "one" or "all"
    std::string measured_against;  // an index, or "-"
    std::string reading;           // "in_place", "by_offset" or "at_run_time"
};

// The tool's attempts by index, as `attempts` lists them, so that the tests
// go through every attempt the tool has, however many.
const std::vector<ToolAttempt> &tool_attempts();

// Their labels by index.
const std::vector<std::string> &tool_attempt_labels();

// The indices of the tool's attempts as command-line tokens, "0" first.
std::vector<std::string> tool_attempt_indices();

// What `verify` prints when every attempt's result line is Attempt 01's.
std::string tool_verify_all_agree();
