// Console set-up on Windows: a program without a console (started detached)
// has no code page to set, so the set-up skips that step and the command runs,
// its text going out through file writes.
#include <gtest/gtest.h>

#include "temp_folder.h"
#include "tool_process.h"

TEST(Console, WithoutAConsoleTheCommandRuns) {
    if (!tool_is_windows()) GTEST_SKIP() << "only Windows has console code pages";
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\n");
    ToolResult result = tool_run_without_console({"run"}, folder.path);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0u);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind("Running Attempt index 0...\n{a=1.0/1.0/1.0}\nReading - ", 0), 0u) << result.out;
}

TEST(Console, WithoutAConsoleAFatalErrorIsReported) {
    if (!tool_is_windows()) GTEST_SKIP() << "only Windows has console code pages";
    TempFolder folder;
    ToolResult result = tool_run_without_console({"run"}, folder.path);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 2u);
    EXPECT_EQ(result.out, "Running Attempt index 0...\n");
    EXPECT_EQ(result.err, "Program terminated due to a fatal error: " + tool_system_error_text(2));
}
