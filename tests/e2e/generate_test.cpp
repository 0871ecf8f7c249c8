// The generate command as a process: files it cannot create, and a disk that
// fills up while it writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A file size limit stands in for a full disk: the write that reaches it is
// short, the retry fails, and the process ends with the error instead of the
// closing line and exit code 0. The old file's contents are gone all the same.
TEST(GenerateCommand, FullDiskEndsWithTheWriteError) {
    if (tool_is_windows()) GTEST_SKIP() << "the file size limit is a Linux process limit";
    const uint64_t limit = 1000000;
    TempFolder folder;
    folder.write("measurements.txt", std::string(3 * limit, '#'));
    ToolResult result = tool_run_with_file_size_limit({"generate"}, folder.path, limit);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.out, "Written 0 lines of measurements.\n");
    EXPECT_EQ(result.err, "Program terminated due to a fatal error: File too large\n");
    EXPECT_EQ(result.exit_code, tool_visible_exit_code(27));

    std::string text = folder.read("measurements.txt");
    // Everything up to the limit arrived, including the short write's part.
    ASSERT_EQ(text.size(), limit);
    EXPECT_EQ(text.find('#'), std::string::npos);
    size_t last_line_end = text.rfind('\n');
    ASSERT_NE(last_line_end, std::string::npos);
    size_t lines = 0;
    for (size_t at = 0; at <= last_line_end;) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        SCOPED_TRACE(line);
        size_t separator = line.find(';');
        ASSERT_NE(separator, std::string::npos);
        EXPECT_GE(separator, 3u);
        EXPECT_EQ(line[line.size() - 2], '.');
        at = end + 1;
        lines += 1;
    }
    EXPECT_GT(lines, 60000u);
}
