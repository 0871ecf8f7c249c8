// The file operations of the platform layer on real files: creating and
// writing, sharing while open, reading through a mapping, and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "temp_folder.h"

static std::string platform_test_view_text(const std::string &path, u64 *size) {
    PlatformHandle file = platform_file_open_read(path.c_str());
    EXPECT_NE(file, PLATFORM_INVALID_HANDLE);
    EXPECT_NE(platform_file_size(file, size), 0u);
    PlatformHandle mapping = platform_mapping_create(file, *size);
    EXPECT_NE(mapping, 0u);
    EXPECT_NE(mapping, PLATFORM_INVALID_HANDLE);
    const u8 *view = platform_mapping_view(mapping, *size);
    EXPECT_NE(view, nullptr);
    std::string text = view ? std::string((const char *)view, (size_t)*size) : std::string();
    platform_mapping_unview(view, *size);
    platform_mapping_close(mapping);
    platform_file_close(file);
    return text;
}

TEST(PlatformFiles, WrittenBytesComeBackThroughTheMapping) {
    TempFolder folder;
    std::string path = folder.file("measurements.txt");
    const char lines[] = "Abha;13.0\nTirana;10.8\n";
    const u32 count = (u32)sizeof(lines) - 1;

    PlatformHandle file = platform_file_create(path.c_str());
    ASSERT_NE(file, PLATFORM_INVALID_HANDLE);
    u32 written = 0;
    EXPECT_NE(platform_file_write(file, lines, count, &written), 0u);
    EXPECT_EQ(written, count);
    // Nobody else gets in while the file is being written.
    EXPECT_EQ(platform_file_open_read(path.c_str()), PLATFORM_INVALID_HANDLE);
    EXPECT_EQ(platform_file_create(path.c_str()), PLATFORM_INVALID_HANDLE);
    platform_file_close(file);

    u64 size = 0;
    EXPECT_EQ(platform_test_view_text(path, &size), lines);
    EXPECT_EQ(size, count);
}

TEST(PlatformFiles, ReadersShareTheFileAndKeepWritersOut) {
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\n");
    std::string path = folder.file("measurements.txt");
    PlatformHandle first = platform_file_open_read(path.c_str());
    ASSERT_NE(first, PLATFORM_INVALID_HANDLE);
    PlatformHandle second = platform_file_open_read(path.c_str());
    EXPECT_NE(second, PLATFORM_INVALID_HANDLE);
    EXPECT_EQ(platform_file_create(path.c_str()), PLATFORM_INVALID_HANDLE);
    platform_file_close(second);
    platform_file_close(first);
    // The refused creation left the contents alone.
    EXPECT_EQ(folder.read("measurements.txt"), "a;1.0\n");
}

TEST(PlatformFiles, CreationReplacesAnExistingFile) {
    TempFolder folder;
    folder.write("measurements.txt", "an older and much longer content\n");
    std::string path = folder.file("measurements.txt");
    PlatformHandle file = platform_file_create(path.c_str());
    ASSERT_NE(file, PLATFORM_INVALID_HANDLE);
    u32 written = 0;
    EXPECT_NE(platform_file_write(file, "b;2.5\n", 6, &written), 0u);
    EXPECT_EQ(written, 6u);
    platform_file_close(file);
    EXPECT_EQ(folder.read("measurements.txt"), "b;2.5\n");
}

TEST(PlatformFiles, AFailedWriteIsReported) {
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\n");
    // A handle open for reading refuses writes.
    PlatformHandle file = platform_file_open_read(folder.file("measurements.txt").c_str());
    ASSERT_NE(file, PLATFORM_INVALID_HANDLE);
    u32 written = 12345;
    platform_last_error_clear();
    EXPECT_EQ(platform_file_write(file, "b;2.5\n", 6, &written), 0u);
    EXPECT_EQ(written, 0u);
    EXPECT_NE(platform_last_error(), 0u);
    platform_file_close(file);
    EXPECT_EQ(folder.read("measurements.txt"), "a;1.0\n");
}

TEST(PlatformFiles, DeleteRemovesAClosedFile) {
    TempFolder folder;
    std::string path = folder.file("measurements.txt");
    PlatformHandle file = platform_file_create(path.c_str());
    ASSERT_NE(file, PLATFORM_INVALID_HANDLE);
    u32 written = 0;
    EXPECT_NE(platform_file_write(file, "a;1.0\n", 6, &written), 0u);
    platform_file_close(file);
    EXPECT_NE(platform_file_delete(path.c_str()), 0u);
    platform_last_error_clear();
    EXPECT_EQ(platform_file_open_read(path.c_str()), PLATFORM_INVALID_HANDLE);
    EXPECT_EQ(platform_last_error(), 2u);
    // Nothing left to remove: not found, on both systems code 2.
    platform_last_error_clear();
    EXPECT_EQ(platform_file_delete(path.c_str()), 0u);
    EXPECT_EQ(platform_last_error(), 2u);
}

TEST(PlatformFiles, AMissingFileIsNotFound) {
    TempFolder folder;
    platform_last_error_clear();
    EXPECT_EQ(platform_file_open_read(folder.file("measurements.txt").c_str()), PLATFORM_INVALID_HANDLE);
    // ERROR_FILE_NOT_FOUND on Windows and ENOENT on Linux are both 2.
    EXPECT_EQ(platform_last_error(), 2u);
    EXPECT_NE(platform_error_text(platform_last_error()).count, 0u);
}

TEST(PlatformFiles, AnEmptyFileIsNotMapped) {
    TempFolder folder;
    folder.write("measurements.txt", "");
    PlatformHandle file = platform_file_open_read(folder.file("measurements.txt").c_str());
    ASSERT_NE(file, PLATFORM_INVALID_HANDLE);
    u64 size = 99;
    EXPECT_NE(platform_file_size(file, &size), 0u);
    EXPECT_EQ(size, 0u);
    platform_last_error_clear();
    PlatformHandle mapping = platform_mapping_create(file, size);
    EXPECT_TRUE(mapping == 0 || mapping == PLATFORM_INVALID_HANDLE);
    EXPECT_NE(platform_last_error(), 0u);
    platform_file_close(file);
}

// Console text sent to a file (standard output redirected) lands in the file.
TEST(PlatformFiles, ConsoleTextReachesAFile) {
    TempFolder folder;
    PlatformHandle file = platform_file_create(folder.file("result.txt").c_str());
    ASSERT_NE(file, PLATFORM_INVALID_HANDLE);
    platform_console_write(file, "{a=1.0/1.0/1.0}\n", 16);
    platform_console_write(file, "", 0);
    platform_console_write(file, "Reading: 1\n", 11);
    platform_file_close(file);
    EXPECT_EQ(folder.read("result.txt"), "{a=1.0/1.0/1.0}\nReading: 1\n");
}

// Pages of a view that have been dropped, whole or in part, read back as the file.
TEST(PlatformFiles, DroppedPagesOfAViewReadBackAsTheFile) {
    TempFolder folder;
    u64 page = platform_page_size();
    std::string bytes;
    for (u64 i = 0; bytes.size() < 5 * page + 123; i += 1) bytes += "Station " + std::to_string(i) + ";1.5\n";
    folder.write("measurements.txt", bytes);
    PlatformHandle file = platform_file_open_read(folder.file("measurements.txt").c_str());
    ASSERT_NE(file, PLATFORM_INVALID_HANDLE);
    u64 size = 0;
    ASSERT_NE(platform_file_size(file, &size), 0u);
    PlatformHandle mapping = platform_mapping_create(file, size);
    const u8 *view = platform_mapping_view(mapping, size);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(std::string((const char *)view, size), bytes);
    // Ranges that start and end inside pages, and the whole view.
    platform_mapping_drop(view + 100, 2 * page);
    platform_mapping_drop(view + 3 * page, size - 3 * page);
    EXPECT_EQ(std::string((const char *)view, size), bytes);
    platform_mapping_drop(view, size);
    EXPECT_EQ(std::string((const char *)view, size), bytes);
    platform_mapping_unview(view, size);
    platform_mapping_close(mapping);
    platform_file_close(file);
}
