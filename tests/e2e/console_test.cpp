// Console set-up on Windows: a program without a console cannot set its code
// pages, and that failure ends it with the system's message and code before any
// command runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "temp_folder.h"
#include "tool_process.h"

TEST(Console, WithoutAConsoleTheCodePageFailureIsFatal) {
    if (!tool_is_windows()) GTEST_SKIP() << "only Windows has console code pages";
    TempFolder folder;
    ToolResult result = tool_run_without_console({"generate"}, folder.path);
    EXPECT_TRUE(result.exited);
    EXPECT_NE(result.exit_code, 0u);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Program terminated due to a fatal error: " + tool_system_error_text(result.exit_code));
    EXPECT_FALSE(std::filesystem::exists(folder.file("measurements.txt")));
}
