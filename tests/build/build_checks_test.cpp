// The build's own checks, run as a new user would meet them: the configuration
// without the formatting library's header, the Windows suites without their
// tools, and the version that a build records from where its sources lie.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temp_folder.h"

struct CommandResult {
    std::string output;  // standard output and standard error together
    int status;
};

// Runs the command with the given environment entries added, its output
// collected.
static CommandResult build_checks_run(const std::vector<std::string> &command,
                                      const std::vector<std::string> &environment) {
    CommandResult result{"", -1};
    int output[2];
    if (pipe(output) != 0) {
        ADD_FAILURE() << "pipe failed";
        return result;
    }
    pid_t child = fork();
    if (child == 0) {
        dup2(output[1], 1);
        dup2(output[1], 2);
        close(output[0]);
        for (const std::string &entry : environment) putenv(strdup(entry.c_str()));
        std::vector<char *> argv;
        for (const std::string &argument : command) argv.push_back(strdup(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(output[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(output[0], buffer, sizeof(buffer))) > 0;) result.output.append(buffer, (size_t)got);
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(BuildChecks, MissingFormattingHeaderStopsTheConfiguration) {
    TempFolder folder;
    // A folder without stb/stb_sprintf.h stands in for a machine without libstb-dev.
    std::filesystem::create_directory(folder.file("include"));
    CommandResult result = build_checks_run(
        {STATIONBENCH_CMAKE, "-S", STATIONBENCH_SOURCE_DIR, "-B", folder.file("build"),
         "-DSTATIONBENCH_STB_INCLUDE_DIR=" + folder.file("include")},
        {});
    EXPECT_NE(result.status, 0);
    // CMake folds long messages over lines and indents them.
    std::string words;
    for (char byte : result.output) {
        bool space = byte == ' ' || byte == '\n';
        if (!space) words += byte;
        else if (!words.empty() && words.back() != ' ') words += ' ';
    }
    EXPECT_NE(words.find("CMake Error at CMakeLists.txt"), std::string::npos) << result.output;
    EXPECT_NE(words.find("stb_sprintf.h not found: run scripts/install-packages.sh or install libstb-dev"),
              std::string::npos)
        << result.output;
}

TEST(BuildChecks, WindowsSuitesWithoutTheirToolsFailUnlessSkipped) {
    TempFolder folder;
    // A search path that holds only what the script needs before its tools.
    std::string bin = folder.file("bin");
    std::filesystem::create_directory(bin);
    std::filesystem::create_symlink("/usr/bin/dirname", bin + "/dirname");
    std::string script = std::string(STATIONBENCH_SOURCE_DIR) + "/tests/windows/run.sh";
    std::string path = "PATH=" + bin;

    CommandResult missing = build_checks_run({"/bin/sh", script}, {path, "STATIONBENCH_SKIP_WINDOWS=0"});
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_NE(missing.output.find("x86_64-w64-mingw32-g++ not found"), std::string::npos) << missing.output;

    CommandResult skipped = build_checks_run({"/bin/sh", script}, {path, "STATIONBENCH_SKIP_WINDOWS=1"});
    EXPECT_EQ(skipped.status, 0) << skipped.output;
    EXPECT_NE(skipped.output.find("Windows suites skipped"), std::string::npos) << skipped.output;
}

struct VersionCase {
    const char *what;
    std::string source;    // the folder given to the version script
    std::string expected;  // the version it must record
};

// The version is a repository's commit only for the repository's own top
// folder: a tree that lies inside another repository (unpacked from an
// archive, copied) is not that repository's checkout.
TEST(BuildChecks, VersionComesOnlyFromTheSourceFoldersOwnRepository) {
    if (std::string(STATIONBENCH_GIT).empty()) GTEST_SKIP() << "no git on this machine";
    TempFolder folder;
    // Git looks no further up than the test's folder, which lies in the build
    // tree and so, often, in the tool's own checkout.
    const std::vector<std::string> environment = {
        "GIT_CEILING_DIRECTORIES=" + folder.path, "GIT_AUTHOR_NAME=test",     "GIT_AUTHOR_EMAIL=test@example.com",
        "GIT_COMMITTER_NAME=test",                 "GIT_COMMITTER_EMAIL=test@example.com",
    };
    auto git = [&](const std::vector<std::string> &arguments) {
        std::vector<std::string> command = {STATIONBENCH_GIT, "-C", folder.file("outer")};
        command.insert(command.end(), arguments.begin(), arguments.end());
        CommandResult result = build_checks_run(command, environment);
        EXPECT_EQ(result.status, 0) << result.output;
        return result.output;
    };
    std::filesystem::create_directories(folder.file("outer/tracked"));
    std::filesystem::create_directories(folder.file("outer/unpacked"));
    std::filesystem::create_directories(folder.file("alone"));
    folder.write("outer/tracked/file.txt", "one\n");
    git({"init", "-q"});
    git({"add", "tracked/file.txt"});
    git({"commit", "-q", "-m", "one"});
    std::string commit = git({"rev-parse", "HEAD"});
    commit.erase(commit.find_last_not_of('\n') + 1);
    ASSERT_EQ(commit.size(), 40u) << commit;
    std::filesystem::create_directory_symlink(folder.file("outer"), folder.file("link"));

    const VersionCase cases[] = {
        {"an untracked tree inside the repository", folder.file("outer/unpacked"), "unknown"},
        {"a tracked folder below the repository's top", folder.file("outer/tracked"), "unknown"},
        {"no repository at all", folder.file("alone"), "unknown"},
        {"the repository's own top folder", folder.file("outer"), commit},
        {"the same, through a symbolic link", folder.file("link"), commit},
    };
    auto version_of = [&](const std::string &source) {
        std::string output = folder.file("version.cpp");
        std::filesystem::remove(output);
        CommandResult result = build_checks_run(
            {STATIONBENCH_CMAKE, "-DSOURCE_DIR=" + source, "-DOUTPUT=" + output, "-P",
             std::string(STATIONBENCH_SOURCE_DIR) + "/cmake/tool_version.cmake"},
            environment);
        EXPECT_EQ(result.status, 0) << result.output;
        std::ifstream in(output);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string head = "const char tool_version[] = \"";
        size_t at = text.find(head);
        if (at == std::string::npos) return "no version in: " + text;
        at += head.size();
        return text.substr(at, text.find('"', at) - at);
    };
    for (const VersionCase &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        EXPECT_EQ(version_of(test_case.source), test_case.expected);
    }
    // A change to a tracked file marks the commit, and an untracked tree
    // inside the repository still does not take it.
    folder.write("outer/tracked/file.txt", "two\n");
    EXPECT_EQ(version_of(folder.file("outer")), commit + "-modified");
    EXPECT_EQ(version_of(folder.file("outer/unpacked")), "unknown");
}
