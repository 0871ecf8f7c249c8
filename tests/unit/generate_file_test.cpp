// The line loop writing a real file through the platform layer, on both systems.
#include <gtest/gtest.h>

#include <string>

#include "generate/generate.h"
#include "platform/console.h"
#include "temp_folder.h"

TEST(GenerateFile, ExistingFileIsReplaced) {
    Arena *arena = arena_create(1 << 20, 8192, 32);
    TempFolder folder;
    folder.write("measurements.txt", std::string(300000, 'z'));
    std::string path = folder.file("measurements.txt");
    std::string console_path = folder.file("console.txt");

    GenerateOutput output;
    output.file = platform_file_create(path.c_str());
    ASSERT_NE(output.file, PLATFORM_INVALID_HANDLE);
    output.buffer = (u8 *)arena_push(arena, GENERATE_BUFFER_SIZE);
    output.used = 0;
    PlatformHandle saved_console = console_output;
    console_output = platform_file_create(console_path.c_str());
    ASSERT_NE(console_output, PLATFORM_INVALID_HANDLE);

    // State 1 draws these five first; the progress line comes after the first.
    generator_state = 1;
    generate_lines(arena, &output, 5);
    generate_output_flush(&output);
    platform_file_close(output.file);
    platform_file_close(console_output);
    console_output = saved_console;

    EXPECT_EQ(folder.read("measurements.txt"),
              "Tirana;10.8\nGeorge Town;32.5\nAnkara;16.6\nKaronga;27.1\nChristchurch;11.7\n");
    EXPECT_EQ(folder.read("console.txt"), "Written 0 lines of measurements.\n");
    EXPECT_EQ(generator_state, 8332670729032836398ull);
    platform_memory_release(arena, arena->reserved);
}
