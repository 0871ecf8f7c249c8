// Runs the built tool as a separate process in a given folder and collects what
// it wrote and how it ended.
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
// number of bytes (0: no limit): a stand-in for a disk that fills up.
ToolResult tool_run_with_file_size_limit(const std::vector<std::string> &arguments, const std::string &folder,
                                         uint64_t file_size_limit);

// The exit code that a caller of the tool sees for the code the tool exits with:
// Linux keeps only its low 8 bits.
uint32_t tool_visible_exit_code(uint32_t code);
