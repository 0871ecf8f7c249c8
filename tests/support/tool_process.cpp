#include "tool_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

static void tool_read_both(int out_fd, int err_fd, std::string *out, std::string *err) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string *sinks[2] = {out, err};
    int open_count = 2;
    char buffer[65536];
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; i += 1) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t got = read(fds[i].fd, buffer, sizeof(buffer));
            if (got > 0) {
                sinks[i]->append(buffer, (size_t)got);
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                open_count -= 1;
            }
        }
    }
}

ToolResult tool_run(const std::vector<std::string> &arguments, const std::string &folder) {
    return tool_run_with_file_size_limit(arguments, folder, 0);
}

ToolResult tool_run_with_file_size_limit(const std::vector<std::string> &arguments, const std::string &folder,
                                         uint64_t file_size_limit) {
    ToolResult result{};
    int out_pipe[2];
    int err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        ADD_FAILURE() << "pipe failed";
        return result;
    }
    std::vector<char *> argv;
    std::string tool = STATIONBENCH_TOOL_PATH;
    argv.push_back(tool.data());
    std::vector<std::string> copies = arguments;
    for (std::string &argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        if (chdir(folder.c_str()) != 0) _exit(127);
        if (file_size_limit != 0) {
            // Writes past the limit fail with EFBIG instead of raising SIGXFSZ,
            // as a full disk fails them with ENOSPC.
            rlimit limit = {file_size_limit, file_size_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
            signal(SIGXFSZ, SIG_IGN);
        }
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    tool_read_both(out_pipe[0], err_pipe[0], &result.out, &result.err);
    int status = 0;
    waitpid(child, &status, 0);
    result.exited = WIFEXITED(status);
    result.exit_code = result.exited ? (uint32_t)WEXITSTATUS(status) : 0;
    return result;
}

uint32_t tool_visible_exit_code(uint32_t code) { return code & 0xFF; }
