// The verify command end to end: every attempt after the first held to Attempt
// 01's result line on files where their arithmetic differs, and a missing or
// unusable measurements.txt. Where a line differs, and the exit code then, is
// shown by the unit tests of the comparison and of verify over tables with an
// attempt that differs, since no registered attempt does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "temp_folder.h"
#include "tool_process.h"

TEST(VerifyCommand, EveryAttemptAgreesWithAttempt01) {
    std::string many_names;
    for (int i = 0; i < 700; i += 1) many_names += "n" + std::to_string(i) + ";" + std::to_string(i % 10) + ".3\n";
    const char *files[] = {
        "a;1.0\n",
        // Means that only the doubles added in file order decide.
        "f;-0.0\nz;-5.0\nz;3.8\nz;1.2\na;0.3\na;0.0\n",
        "no complete line",
        many_names.c_str(),
    };
    TempFolder folder;
    for (const char *file : files) {
        SCOPED_TRACE(file);
        folder.write("measurements.txt", file);
        ToolResult result = tool_run({"verify"}, folder.path);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.out, tool_verify_all_agree());
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_code, 0u);
    }
    // Tokens after the command word change nothing.
    folder.write("measurements.txt", "a;1.0\n");
    EXPECT_EQ(tool_run({"verify", "extra"}, folder.path).out, tool_verify_all_agree());
}

TEST(VerifyCommand, UnusableFileEndsWithTheSystemMessage) {
    struct Case {
        const char *what;
        bool directory;
        uint32_t linux_code;
        uint32_t windows_code;
    };
    const Case cases[] = {{"missing", false, 2, 2}, {"directory", true, 21, 5}};
    for (const Case &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        TempFolder folder;
        if (test_case.directory) mkdir(folder.file("measurements.txt").c_str(), 0755);
        ToolResult result = tool_run({"verify"}, folder.path);
        uint32_t code = tool_is_windows() ? test_case.windows_code : test_case.linux_code;
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "Program terminated due to a fatal error: " + tool_system_error_text(code));
        EXPECT_EQ(result.exit_code, tool_visible_exit_code(code));
    }
}
