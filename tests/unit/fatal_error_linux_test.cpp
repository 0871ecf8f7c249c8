// The fatal-error messages with the Linux texts and exit statuses, and the
// arena's way out when the system cannot back memory.
#include <gtest/gtest.h>

#include <string>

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

TEST(Console, SystemTextsEndInALineBreak) {
    const u32 codes[] = {2, 5, 12, 13, 21, 22, 28};
    for (u32 code : codes) {
        StringSlice text = system_error_text(code);
        ASSERT_GT(text.count, 1u) << code;
        EXPECT_EQ(text.bytes[text.count - 1], '\n') << code;
        EXPECT_NE(text.bytes[text.count - 2], '\n') << code;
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
