#include "tool_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "temp_folder.h"

struct SpawnResult {
    std::string out;
    std::string err;
    // The raw status from waitpid, to be taken apart with WIFEXITED and WEXITSTATUS; under Wine it
    // is the launcher's, not the tool's.
    int status;
};

// Reads both descriptors to their ends; -1 for the second reads only the first.
static void tool_read_both(int out_fd, int err_fd, std::string *out, std::string *err) {
    // Both pipes are watched at once: a child that fills one pipe while this side waits on the
    // other would block, and neither would go on. poll skips an entry whose descriptor is
    // negative, so a closed or absent stream needs no other mark.
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string *sinks[2] = {out, err};
    int open_count = err_fd < 0 ? 1 : 2;
    char buffer[65536];
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; i += 1) {
            // A hang-up may come without POLLIN, and it too must lead to a read, since only a read
            // that returns no bytes closes the stream and lowers open_count.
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

static const char *tool_wine_tool() { return getenv("STATIONBENCH_WINE_TOOL"); }

// Starts the program in the folder (the current one when empty), with standard
// input from the given descriptor, or /dev/null where it is -1, and the output streams on the given descriptors, or on
// /dev/null where they are -1, with the options' limits and signal mask.
// The program is command[0]; a program name, where given, stands in its place
// as the first entry of the argument vector.
static pid_t tool_start(const std::vector<std::string> &command, const std::string &folder, int out_fd,
                        int err_fd, const ToolRunOptions &options = ToolRunOptions(), int in_fd = -1) {
    std::vector<std::string> copies = command;
    if (options.program_name) copies[0] = options.program_name;
    std::vector<char *> argv;
    for (std::string &argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::string program = command[0];
    pid_t child = fork();
    if (child == 0) {
        // The program starts with the default signal actions, as a shell starts
        // it, whatever this test program has set.
        signal(SIGPIPE, SIG_DFL);
        int null = open("/dev/null", O_RDWR);
        dup2(in_fd < 0 ? null : in_fd, 0);
        dup2(out_fd < 0 ? null : out_fd, 1);
        dup2(err_fd < 0 ? null : err_fd, 2);
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
        signal(SIGXFSZ, SIG_DFL);
        if (options.file_size_limit != 0) {
            rlimit limit = {options.file_size_limit, options.file_size_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
        }
        if (options.address_space_limit != 0) {
            rlimit limit = {options.address_space_limit, options.address_space_limit};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        // Wine's loader (Debian's has no preloader to reserve its addresses
        // first) maps Windows' shared user data at the fixed address
        // 0x7ffe0000 once the C library's heap is made, and a loader whose
        // heap the kernel placed there, anywhere in the gibibyte above the
        // loader, ends with exit code 1 before any program code has run:
        // about one start in 2,500, silent under WINEDEBUG=-all. Without
        // randomization the heap starts right above the loader, far below that
        // address, in every Wine process started from here and in those they
        // start.
        if (tool_wine_tool() && personality(personality(0xffffffff) | ADDR_NO_RANDOMIZE) < 0) _exit(127);
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int blocked_signal : options.blocked_signals) sigaddset(&blocked, blocked_signal);
        if (sigprocmask(SIG_BLOCK, &blocked, nullptr) != 0) _exit(127);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    return child;
}

// Runs one command to its end, with each output stream on a pipe of its own. The order is fixed:
// start, close the write ends here, call while_running, read to the end, and only then wait, as a
// child with more output than a pipe holds cannot end before it is read.
static SpawnResult tool_spawn(const std::vector<std::string> &command, const std::string &folder,
                              const ToolRunOptions &options = ToolRunOptions()) {
    SpawnResult result{};
    int out_pipe[2];
    int err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        ADD_FAILURE() << "pipe failed";
        return result;
    }
    if (options.output_reader_gone) {
        // Closed before the fork, so that the child inherits no copy of the read end; with one
        // left open, its writes would not find the reader gone.
        close(out_pipe[0]);
        out_pipe[0] = -1;
    }
    pid_t child = tool_start(command, folder, out_pipe[1], err_pipe[1], options);
    // This process must give up its copies of the write ends, or the reads below would never come
    // to an end of file.
    close(out_pipe[1]);
    close(err_pipe[1]);
    // Nothing drains the pipes during this call, so a callback that waits for a tool with much
    // output to end could wait for good.
    if (options.while_running) options.while_running((int)child);
    if (out_pipe[0] < 0) {
        std::string ignored;
        tool_read_both(err_pipe[0], -1, &result.err, &ignored);
    } else {
        tool_read_both(out_pipe[0], err_pipe[0], &result.out, &result.err);
    }
    waitpid(child, &result.status, 0);
    return result;
}

// ---- the Windows program under Wine -------------------------------------------

std::string tool_proc_file(const std::string &path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof(buffer))) > 0) text.append(buffer, (size_t)got);
    close(fd);
    return text;
}

// Wine maps drive Z: to the root of the Linux file system by default, so /tmp/a becomes Z:/tmp/a;
// the path has to be absolute.
static std::string tool_wine_path(const std::string &unix_path) { return "Z:" + unix_path; }

static void tool_spawn_quiet(const std::vector<std::string> &command) {
    int status = 0;
    waitpid(tool_start(command, "", -1, -1), &status, 0);
}

// The Wine server of the tests' prefix, -1 when none runs: the process of
// that program whose working folder is the server's folder, which Wine names
// after the prefix's device and inode.
static int tool_wine_server_process() {
    const char *prefix = getenv("WINEPREFIX");
    const char *home = getenv("HOME");
    std::string path = prefix ? prefix : std::string(home ? home : "") + "/.wine";
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return -1;
    char name[64];
    snprintf(name, sizeof(name), "/server-%llx-%llx", (unsigned long long)status.st_dev,
             (unsigned long long)status.st_ino);
    const std::string folder_end = name;
    DIR *processes = opendir("/proc");
    if (!processes) return -1;
    int found = -1;
    while (dirent *entry = readdir(processes)) {
        if (atoi(entry->d_name) <= 0) continue;
        std::string base = "/proc/" + std::string(entry->d_name);
        char link[4096];
        ssize_t size = readlink((base + "/exe").c_str(), link, sizeof(link) - 1);
        if (size <= 0) continue;
        std::string program(link, (size_t)size);
        if (program.find("wineserver", program.rfind('/') + 1) == std::string::npos) continue;
        size = readlink((base + "/cwd").c_str(), link, sizeof(link) - 1);
        if (size <= 0) continue;
        std::string folder(link, (size_t)size);
        if (folder.size() >= folder_end.size() &&
            folder.compare(folder.size() - folder_end.size(), folder_end.size(), folder_end) == 0) {
            found = atoi(entry->d_name);
        }
    }
    closedir(processes);
    return found;
}

// The server that the session started with, -1 before it starts or when none
// was found.
static int tool_wine_session_server = -1;

// The first Wine process of a session starts the Wine server and the system's
// background services, and they inherit its standard streams: they would hold
// the pipes of that run open until the session ends, and the run would wait for
// them. A session started here, with its streams on /dev/null, serves all runs
// and ends a while after the last.
//
// The server ends its session once no program of it has run for 10 seconds,
// and a test may well spend that long between two runs on a loaded machine.
// The next run would then start a new server with Wine's own shorter persistence
// as the first program of a new session, its background services holding that
// run's pipes, and any run that met such a server as it shut down would be ended
// by it. A launcher that holds the session (--hold) runs until this test
// program ends: it waits for the end of its standard input, a pipe whose other
// end only this program holds, and the kernel closes it however the program ends.
static void tool_wine_session_start(const char *wine, const char *launcher) {
    static bool started;
    if (started) return;
    started = true;
    const char *server = getenv("STATIONBENCH_WINESERVER");
    tool_spawn_quiet({server ? server : "wineserver", "-p10"});
    int hold[2];
    if (pipe2(hold, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    tool_start({wine, launcher, "--hold"}, "", -1, -1, ToolRunOptions(), hold[0]);
    close(hold[0]);
    tool_spawn_quiet({wine, launcher});
    tool_wine_session_server = tool_wine_server_process();
}

// What became of the session's server, for a launcher that failed: a server
// that is stopped (a SIGINT, `wineserver -k`) ends each of its programs with
// exit code 1, which ends the launcher before it reports, without a word.
// A stopped server takes a few seconds to end after its programs.
static std::string tool_wine_server_state() {
    int now = tool_wine_server_process();
    for (int poll = 0; poll < 1000 && now == tool_wine_session_server && now > 0; poll += 1) {
        usleep(10000);
        if (kill(now, 0) != 0) now = tool_wine_server_process();
    }
    std::string session = std::to_string(tool_wine_session_server);
    if (now < 0) return "no Wine server runs now; the session's was process " + session;
    if (now != tool_wine_session_server) {
        return "the Wine server is process " + std::to_string(now) + " now; the session's was process " + session;
    }
    return "the session's Wine server, process " + session + ", still runs";
}

// The Linux processes in which Wine runs the Windows program with exactly these
// arguments.
static std::vector<int> tool_wine_program_processes(const std::vector<std::string> &command) {
    std::string expected;
    for (const std::string &argument : command) expected += argument + '\0';
    std::vector<int> found;
    DIR *processes = opendir("/proc");
    if (!processes) return found;
    while (dirent *entry = readdir(processes)) {
        int process = atoi(entry->d_name);
        if (process <= 0) continue;
        std::string line = tool_proc_file("/proc/" + std::string(entry->d_name) + "/cmdline");
        // Wine rewrites the arguments in place and pads them with NULs.
        while (line.size() > expected.size() && line.back() == '\0') line.pop_back();
        if (line == expected) found.push_back(process);
    }
    closedir(processes);
    return found;
}

// The one of them that is not among the earlier ones, waited for up to 30
// seconds while it starts; -1 when none is found. An earlier run with the same
// arguments can still be ending: Wine has reported its end, and its Linux
// process goes a second or two later.
static int tool_wine_program_process(const std::vector<std::string> &command, const std::vector<int> &earlier) {
    for (int poll = 0; poll < 3000; poll += 1) {
        for (int process : tool_wine_program_processes(command)) {
            if (std::find(earlier.begin(), earlier.end(), process) == earlier.end()) return process;
        }
        usleep(10000);
    }
    return -1;
}

// Runs the launcher with its arguments; it writes its report (the tool's exit
// code, or what it was asked for) to a file outside the test's folder.
static SpawnResult tool_wine_launch(const std::vector<std::string> &arguments, const std::string &folder,
                                    std::string *report, bool output_reader_gone = false,
                                    const std::function<void(int)> &while_running = nullptr,
                                    uint64_t file_size_limit = 0) {
    const char *launcher = getenv("STATIONBENCH_WINE_LAUNCHER");
    const char *wine = getenv("STATIONBENCH_WINE");
    if (!launcher) {
        ADD_FAILURE() << "STATIONBENCH_WINE_TOOL is set but STATIONBENCH_WINE_LAUNCHER is not";
        return SpawnResult{};
    }
    std::string report_path = std::string(STATIONBENCH_TEST_TEMP_ROOT) + "/launcher-report-XXXXXX";
    mkdir(STATIONBENCH_TEST_TEMP_ROOT, 0777);
    int report_fd = mkstemp(report_path.data());
    if (report_fd < 0) {
        ADD_FAILURE() << "cannot make a report file under " << STATIONBENCH_TEST_TEMP_ROOT;
        return SpawnResult{};
    }
    close(report_fd);
    if (!wine) wine = "wine";
    tool_wine_session_start(wine, launcher);
    std::vector<std::string> command = {wine, launcher, tool_wine_path(report_path)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ToolRunOptions options;
    options.output_reader_gone = output_reader_gone;
    options.file_size_limit = file_size_limit;
    if (while_running) {
        // The program's own process, not the launcher's.
        std::vector<std::string> program(arguments.begin(), arguments.end());
        if (!program.empty() && program[0] == "--without-console") program.erase(program.begin());
        std::vector<int> earlier = tool_wine_program_processes(program);
        options.while_running = [program, earlier, while_running](int) {
            while_running(tool_wine_program_process(program, earlier));
        };
    }
    SpawnResult result = tool_spawn(command, folder, options);
    std::ifstream in(report_path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    *report = contents.str();
    unlink(report_path.c_str());
    if (!WIFEXITED(result.status) || WEXITSTATUS(result.status) != 0) {
        // The launcher's own failures say so and end with codes from 120;
        // exit code 1 without a word is Wine's, whose error lines
        // WINEDEBUG=-all keeps back.
        const char *wine_own = WIFEXITED(result.status) && WEXITSTATUS(result.status) == 1 && result.err.empty()
                                   ? "; Wine ended it, and WINEDEBUG=err+all shows why"
                                   : "";
        ADD_FAILURE() << "the launcher failed (wait status " << result.status << "; " << tool_wine_server_state()
                      << wine_own << "): " << result.err;
    }
    return result;
}

static ToolResult tool_wine_run(const std::vector<std::string> &arguments, const std::string &folder,
                                bool with_console, const ToolRunOptions &options = ToolRunOptions()) {
    std::vector<std::string> command;
    if (!with_console) command.push_back("--without-console");
    command.push_back(tool_wine_path(tool_wine_tool()));
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::string report;
    SpawnResult spawned = tool_wine_launch(command, folder, &report, options.output_reader_gone, options.while_running,
                                           options.file_size_limit);
    ToolResult result{};
    result.out = spawned.out;
    result.err = spawned.err;
    char *end = nullptr;
    unsigned long code = strtoul(report.c_str(), &end, 10);
    result.exited = !report.empty() && end && *end == '\n';
    result.exit_code = result.exited ? (uint32_t)code : 0;
    // The launcher reports an exit code for every run, even one that a test
    // ended by force; without it the run's exit code is unknown, and checks of
    // it would pass on the 0 above.
    if (!result.exited) {
        ADD_FAILURE() << "the launcher reported no exit code of the tool (report \"" << report << "\"; "
                      << tool_wine_server_state() << ")";
    }
    return result;
}

// One question to the launcher, answered in its report file.
static std::string tool_wine_ask(const std::string &question, const std::string &argument) {
    std::string report;
    tool_wine_launch({question, argument}, STATIONBENCH_TEST_TEMP_ROOT, &report);
    return report;
}

// Converts to the code page that the launcher reports, asked for once per test program. Text that
// has no form there fails the test and comes back only as far as it was converted.
static std::string tool_wine_ansi(const std::string &utf8) {
    static std::string code_page;
    if (code_page.empty()) code_page = "CP" + tool_wine_ask("--ansi-code-page", "");
    iconv_t convert = iconv_open(code_page.c_str(), "UTF-8");
    if (convert == (iconv_t)-1) {
        ADD_FAILURE() << "no conversion from UTF-8 to " << code_page;
        return utf8;
    }
    std::string in = utf8;
    // Four bytes for each input byte, and a few spare; the unused rest, counted in out_left, is
    // cut off below.
    std::string out(in.size() * 4 + 4, '\0');
    char *in_cursor = in.data();
    size_t in_left = in.size();
    char *out_cursor = out.data();
    size_t out_left = out.size();
    if (iconv(convert, &in_cursor, &in_left, &out_cursor, &out_left) == (size_t)-1) {
        ADD_FAILURE() << "\"" << utf8 << "\" has no form in " << code_page;
    }
    iconv_close(convert);
    out.resize(out.size() - out_left);
    return out;
}

// ---- the runner in use ------------------------------------------------------------

ToolResult tool_run(const std::vector<std::string> &arguments, const std::string &folder) {
    return tool_run_with(arguments, folder, ToolRunOptions());
}

ToolResult tool_run_with(const std::vector<std::string> &arguments, const std::string &folder,
                         const ToolRunOptions &options) {
    if (tool_wine_tool()) {
        if (options.address_space_limit != 0 || !options.blocked_signals.empty() || options.tool_path ||
            options.program_name) {
            // The failure is recorded, but the run still goes ahead without these options.
            ADD_FAILURE() << "the Windows runner takes no address space limit, signal mask, other build or program name";
        }
        return tool_wine_run(arguments, folder, true, options);
    }
    std::vector<std::string> command = {options.tool_path ? options.tool_path : STATIONBENCH_TOOL_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    SpawnResult spawned = tool_spawn(command, folder, options);
    ToolResult result{};
    result.out = spawned.out;
    result.err = spawned.err;
    result.exited = WIFEXITED(spawned.status);
    // A tool ended by a signal also gets code 0 here, so exited must be looked at before the code
    // is taken for success.
    result.exit_code = result.exited ? (uint32_t)WEXITSTATUS(spawned.status) : 0;
    return result;
}

bool tool_is_windows() { return tool_wine_tool() != nullptr; }

ToolResult tool_run_without_console(const std::vector<std::string> &arguments, const std::string &folder) {
    if (!tool_is_windows()) {
        ADD_FAILURE() << "only the Windows tool runs without a console";
        return ToolResult{};
    }
    return tool_wine_run(arguments, folder, false);
}

uint32_t tool_visible_exit_code(uint32_t code) { return tool_is_windows() ? code : code & 0xFF; }

std::string tool_argument_text(const std::string &argument) {
    return tool_wine_tool() ? tool_wine_ansi(argument) : argument;
}

std::string tool_system_error_text(uint32_t code) {
    if (tool_wine_tool()) return tool_wine_ask("--error-text", std::to_string(code));
    return std::string(strerror((int)code)) + "\n";
}

// ---- the tool's attempts ---------------------------------------------------------

// The rows of `attempts` after its header line, each row's fields split at
// its tabs; a row that is not five fields with its position as the first
// fails the test that asked.
static std::vector<ToolAttempt> tool_read_attempts() {
    TempFolder folder;
    ToolResult result = tool_run({"attempts"}, folder.path);
    std::vector<ToolAttempt> attempts;
    const std::string header = std::string(TOOL_ATTEMPTS_HEADER) + "\n";
    if (result.exit_code != 0 || result.out.compare(0, header.size(), header) != 0) {
        ADD_FAILURE() << "attempts printed no header, exit code " << result.exit_code << ": " << result.out;
        return attempts;
    }
    size_t at = header.size();
    for (;;) {
        size_t end = result.out.find('\n', at);
        if (end == std::string::npos) break;
        std::vector<std::string> fields;
        size_t field = at;
        for (size_t tab; (tab = result.out.find('\t', field)) < end; field = tab + 1) {
            fields.push_back(result.out.substr(field, tab - field));
        }
        fields.push_back(result.out.substr(field, end - field));
        if (fields.size() != 5 || fields[0] != std::to_string(attempts.size())) {
            ADD_FAILURE() << "not a row of attempts: " << result.out.substr(at, end - at);
            break;
        }
        attempts.push_back(ToolAttempt{fields[1], fields[2], fields[3], fields[4]});
        at = end + 1;
    }
    if (attempts.empty()) ADD_FAILURE() << "attempts lists no attempt: " << result.out;
    return attempts;
}

const std::vector<ToolAttempt> &tool_attempts() {
    static const std::vector<ToolAttempt> attempts = tool_read_attempts();
    return attempts;
}

static std::vector<std::string> tool_read_attempt_labels() {
    std::vector<std::string> labels;
    for (const ToolAttempt &attempt : tool_attempts()) labels.push_back(attempt.label);
    return labels;
}

const std::vector<std::string> &tool_attempt_labels() {
    // The help text is read on the first call only, and a list left empty by a failure stays empty
    // for later calls.
    static const std::vector<std::string> labels = tool_read_attempt_labels();
    return labels;
}

std::vector<std::string> tool_attempt_indices() {
    std::vector<std::string> indices;
    for (size_t index = 0; index < tool_attempt_labels().size(); index += 1) indices.push_back(std::to_string(index));
    return indices;
}

std::string tool_verify_all_agree() {
    std::string lines;
    const std::vector<std::string> &labels = tool_attempt_labels();
    // Attempt 01, at index 0, is the reference and gets no line, so three labels give two lines.
    for (size_t index = 1; index < labels.size(); index += 1) {
        lines += labels[index] + " - same result line as Attempt 01\n";
    }
    return lines;
}
