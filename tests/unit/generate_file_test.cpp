// The line loop writing a real file through the platform layer, and a write
// that fails, on both systems.
#include <gtest/gtest.h>

#include <string>

#include "generate/generate_lines.h"
#include "console_capture.h"
#include "digest.h"
#include "platform/console.h"
#include "temp_folder.h"

// Lines from the generator state through the line loop into the file at the
// path, with the progress lines captured; returns the console text.
static std::string generate_file_test_lines(const std::string &path, u64 state, u64 line_count) {
    Arena *arena = arena_create(1 << 20, 8192, 32);
    GenerateOutput output;
    output.file = platform_file_create(path.c_str());
    EXPECT_NE(output.file, PLATFORM_INVALID_HANDLE);
    output.buffer = arena_push_array(arena, u8, GENERATE_BUFFER_SIZE);
    output.used = 0;
    ConsoleCapture console;
    generator_state = state;
    generate_lines(arena, &output, line_count);
    generate_output_flush(&output);
    platform_file_close(output.file);
    platform_memory_release(arena, arena->reserved);
    return console.finish();
}

TEST(GenerateFile, ExistingFileIsReplaced) {
    TempFolder folder;
    folder.write("measurements.txt", std::string(300000, 'z'));
    // State 1 draws these five first; the progress line comes after the first.
    std::string console = generate_file_test_lines(folder.file("measurements.txt"), 1, 5);
    EXPECT_EQ(folder.read("measurements.txt"),
              "Tirana;10.8\nGeorge Town;32.5\nAnkara;16.6\nKaronga;27.1\nChristchurch;11.7\n");
    EXPECT_EQ(console, "Written 0 lines of measurements.\n");
    EXPECT_EQ(generator_state, 8332670729032836398ull);
}

// A million lines from state 1, against a digest (FNV-1a, 64 bits) taken once
// from the lines this code made. A separate model, written in another language
// from the published station list, the xorshift64 steps, the temperature rule
// and rounding half away from zero on the exact value, gave the same digest,
// byte count and final state. Among the lines are readings so close to a
// rounding boundary that four of them change when the temperature passes
// through a 32-bit float on its way to the formatter.
TEST(GenerateFile, LinesFromAFixedStateMatchTheirDigest) {
    TempFolder folder;
    generate_file_test_lines(folder.file("measurements.txt"), 1, 1000000);
    std::string text = folder.read("measurements.txt");
    EXPECT_EQ(text.size(), 13798929u);
    EXPECT_EQ(test_digest(text), 0x4ff8826d3f24723full);
    EXPECT_EQ(generator_state, 16965358617443516922ull);
}

// Writes through a handle that refuses writes, one open for reading only.
static void generate_file_test_write_refused() {
    console_init();
    PlatformHandle file = platform_file_open_read("measurements.txt");
    const u8 line[] = "Abha;13.0\n";
    if (file != PLATFORM_INVALID_HANDLE) generate_file_write(file, line, sizeof(line) - 1);
    // Not reached when the write fails as it should.
}

// A failed write ends the process with the write's error. (What the end takes
// away with it, the partial file, is the platform's: platform_files_test.cpp.)
// The file it failed on is not touched.
TEST(GenerateFileDeathTest, FailedWriteEndsWithItsError) {
    TempFolder folder("generate-file-death-test");
    folder.write("measurements.txt", "Tirana;10.8\n");
    WorkingFolder working_folder(folder.path);
    PlatformHandle probe = platform_file_open_read("measurements.txt");
    ASSERT_NE(probe, PLATFORM_INVALID_HANDLE);
    u32 written = 0;
    platform_file_write(probe, "x", 1, &written);
    u32 code = platform_last_error();
    platform_file_close(probe);
    StringSlice text = platform_error_text(code);
    ASSERT_NE(text.count, 0u) << code;
    // The system's text up to its line break, which the capture of the
    // message may change on Windows; regular-expression bytes escaped.
    std::string message = "^Program terminated due to a fatal error: ";
    for (u32 i = 0; i < text.count && text.bytes[i] != '\r' && text.bytes[i] != '\n'; i += 1) {
        if (std::string(".^$*+?()[]{}|\\").find((char)text.bytes[i]) != std::string::npos) message += '\\';
        message += (char)text.bytes[i];
    }
    EXPECT_EXIT(generate_file_test_write_refused(), testing::ExitedWithCode((int)code), message);
    EXPECT_EQ(folder.read("measurements.txt"), "Tirana;10.8\n");
}
