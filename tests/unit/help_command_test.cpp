// The help text lists every command word and every attempt of the registry,
// by index and label.
#include <gtest/gtest.h>

#include <string>

#include "bench/attempt_registry.h"
#include "bench/command_options.h"
#include "bench/help_command.h"
#include "console_capture.h"

TEST(HelpCommand, ListsTheRegistry) {
    u32 exit_code = 1;
    std::string text = console_capture_command(&run_help, &exit_code);
    EXPECT_EQ(exit_code, 0u);

    std::string attempts = "\nAttempts:\n";
    for (u32 index = 0; index < attempt_registry_size; index += 1) {
        const StringSlice label = attempt_registry[index].label;
        attempts += "  " + std::to_string(index) + "  " + std::string((const char *)label.bytes, label.count) + "\n";
    }
    attempts += "\n";
    EXPECT_NE(text.find(attempts), std::string::npos) << text;

    // A line for each word of the usage messages, the word first.
    for (u32 command = 0; command < COMMAND_COUNT; command += 1) {
        const std::string word((const char *)command_words[command].bytes, command_words[command].count);
        EXPECT_NE(text.find("\n  " + word + " "), std::string::npos) << word;
    }
}
