// Runs the built tool as a separate process in a given folder and collects what
// it wrote and how it ended. The same tests drive either build of the tool: the
// Linux program directly, or the Windows program under Wine when the
// environment names it (STATIONBENCH_WINE_TOOL, with STATIONBENCH_WINE_LAUNCHER
// for the launcher that reports its whole exit code).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct ToolResult {
    std::string out;
    std::string err;
    uint32_t exit_code;  // as far as the platform passes it on
    bool exited;         // false when a signal ended the process
};

ToolResult tool_run(const std::vector<std::string> &arguments, const std::string &folder);

// As tool_run, with the size of any file that the tool writes limited to the given
// number of bytes (0: no limit): a stand-in for a disk that fills up. Linux only.
ToolResult tool_run_with_file_size_limit(const std::vector<std::string> &arguments, const std::string &folder,
                                         uint64_t file_size_limit);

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
