// The fatal-error messages with the Linux texts and exit statuses, and the
// arena's way out when the system cannot back memory.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "memory/arena.h"
#include "platform/console.h"

TEST(ConsoleDeathTest, FatalErrorWithSystemText) {
    EXPECT_EXIT(
        {
            console_init();
            fatal_error(2);
        },
        testing::ExitedWithCode(2), "^Program terminated due to a fatal error: No such file or directory\n$");
}

TEST(ConsoleDeathTest, FatalErrorWithoutSystemText) {
    // No line break follows the fallback sentence; the exit status keeps the
    // code's low 8 bits.
    EXPECT_EXIT(
        {
            console_init();
            fatal_error(99999);
        },
        testing::ExitedWithCode(99999 & 0xFF),
        "^Program terminated due to a fatal error\\. A detailed error message could not be retrieved from the "
        "system\\. The error code is 99999\\.$");
}

// Several threads fail at once with different codes: one message is written,
// whole, and the exit code is the one it names.
TEST(ConsoleDeathTest, ThreadsFailingTogetherWriteOneMessage) {
    for (int round = 0; round < 20; round += 1) {
        SCOPED_TRACE(round);
        int error_pipe[2];
        ASSERT_EQ(pipe(error_pipe), 0);
        pid_t child = fork();
        if (child == 0) {
            dup2(error_pipe[1], 2);
            console_init();
            std::atomic<bool> go{false};
            std::vector<std::thread> threads;
            for (u32 i = 0; i < 8; i += 1) {
                threads.emplace_back([&go, i] {
                    while (!go.load()) {
                    }
                    fatal_error(i % 2 == 0 ? 2 : 13);
                });
            }
            go = true;
            for (std::thread &thread : threads) thread.join();
            _exit(0);
        }
        close(error_pipe[1]);
        std::string written;
        char buffer[4096];
        for (ssize_t got; (got = read(error_pipe[0], buffer, sizeof(buffer))) > 0;) written.append(buffer, (size_t)got);
        close(error_pipe[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        int code = WEXITSTATUS(status);
        ASSERT_TRUE(code == 2 || code == 13) << code;
        EXPECT_EQ(written, std::string("Program terminated due to a fatal error: ") + strerror(code) + "\n");
    }
}

// The error numbers that the tool can meet, each with the platform's wording
// and a line break; every other number has no text. The list is kept here, so
// a number dropped from the tool's table shows as well as a changed text.
TEST(Console, SystemTextsAreThePlatformsWording) {
    const std::set<u32> listed = {1,  2,  4,  5,  6,  9,  11, 12, 13, 14, 16, 17, 19, 20, 21,
                                  22, 23, 24, 26, 27, 28, 30, 32, 36, 37, 40, 75, 95, 122};
    for (u32 code = 0; code < 256; code += 1) {
        SCOPED_TRACE(code);
        StringSlice text = system_error_text(code);
        if (listed.count(code) != 0) {
            EXPECT_EQ(std::string((const char *)text.bytes, text.count), std::string(strerror((int)code)) + "\n");
        } else {
            EXPECT_EQ(text.count, 0u);
            EXPECT_EQ(text.bytes, nullptr);
        }
    }
    EXPECT_EQ(system_error_text(0x20000003).count, 0u);
    EXPECT_EQ(system_error_text(0x20000003).bytes, nullptr);
}

TEST(ArenaDeathTest, CommitTheSystemCannotBackEndsTheProcess) {
    // 64 TiB is more than this machine can back: the commit is refused and the
    // process ends with the system's out-of-memory code.
    EXPECT_EXIT(
        {
            console_init();
            Arena *arena = arena_create(1 << 16, 4096, 32);
            arena_push(arena, 1ull << 46);
        },
        testing::ExitedWithCode(12), "^Program terminated due to a fatal error: Cannot allocate memory\n$");
}
