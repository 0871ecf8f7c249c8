// A closed standard stream ends the tool before anything else, with no message:
// a file opened later would otherwise take the descriptor and receive console text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_folder.h"
#include "tool_process.h"

TEST(StandardStreams, AClosedDescriptorEndsTheToolSilently) {
    if (tool_is_windows()) GTEST_SKIP() << "descriptors are the Linux form of the standard handles";
    TempFolder folder;
    for (int closed = 0; closed <= 2; closed += 1) {
        SCOPED_TRACE(closed);
        int capture = open(folder.file("capture.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(capture, 0);
        pid_t child = fork();
        if (child == 0) {
            int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
            dup2(capture, 1);
            dup2(capture, 2);
            close(closed);
            if (chdir(folder.path.c_str()) != 0) _exit(127);
            execl(STATIONBENCH_TOOL_PATH, STATIONBENCH_TOOL_PATH, "generate", (char *)nullptr);
            _exit(127);
        }
        close(capture);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ((uint32_t)WEXITSTATUS(status), tool_visible_exit_code(0x20000001));
        EXPECT_EQ(folder.read("capture.txt"), "");
        // The command never ran: it would have made the file.
        EXPECT_EQ(access(folder.file("measurements.txt").c_str(), F_OK), -1);
    }
}
