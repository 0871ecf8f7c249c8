// The help text lists every attempt of the registry, by index and label.
#include <gtest/gtest.h>

#include <string>

#include "bench/attempt_registry.h"
#include "bench/help_command.h"
#include "platform/console.h"
#include "temp_folder.h"

TEST(HelpCommand, ListsTheRegistry) {
    TempFolder folder;
    Arena *arena = arena_create(1 << 20, 8192, 32);
    PlatformHandle saved = console_output;
    console_output = platform_file_create(folder.file("console.txt").c_str());
    ASSERT_NE(console_output, PLATFORM_INVALID_HANDLE);
    EXPECT_EQ(run_help(arena), 0u);
    platform_file_close(console_output);
    console_output = saved;
    platform_memory_release(arena, arena->reserved);

    std::string text = folder.read("console.txt");
    std::string attempts = "\nAttempts:\n";
    for (u32 index = 0; index < ATTEMPT_REGISTRY_SIZE; index += 1) {
        const StringSlice label = attempt_registry[index].label;
        attempts += "  " + std::to_string(index) + "  " + std::string((const char *)label.bytes, label.count) + "\n";
    }
    attempts += "\n";
    EXPECT_NE(text.find(attempts), std::string::npos) << text;
}
