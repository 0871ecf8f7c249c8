// The file operations of the platform layer on real files: creating and
// writing, sharing while open, reading through a mapping, the refusals, and a
// new file put in the place of an old one or removed by an early end.
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "platform/console.h"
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

// Reads by offset, as the workers of one file make them: each gets the bytes
// at its own offset whatever was read before, a read across the end gets the
// bytes up to it, and a read at or past the end fails.
TEST(PlatformFiles, ReadsByOffsetGetTheBytesThere) {
    TempFolder folder;
    u64 page = platform_page_size();
    std::string bytes;
    for (u64 i = 0; bytes.size() < 3 * page + 77; i += 1) bytes += "Station " + std::to_string(i) + ";-2.5\n";
    folder.write("measurements.txt", bytes);
    PlatformHandle file = platform_file_open_read(folder.file("measurements.txt").c_str());
    ASSERT_NE(file, PLATFORM_INVALID_HANDLE);
    u64 size = bytes.size();
    struct Case {
        u64 offset;
        u32 count;
        u32 expected;  // bytes read; 0 of a count above zero: the read fails
    };
    const Case cases[] = {
        {0, 10, 10},
        {page - 3, 7, 7},
        {5, 0, 0},
        {2 * page, (u32)page, (u32)page},
        {1, (u32)size - 1, (u32)size - 1},
        {size - 4, 100, 4},
        {size, 1, 0},
        {size + 4096, 16, 0},
        {1ull << 40, 16, 0},
    };
    std::string into((size_t)size + 100, '#');
    for (const Case &test_case : cases) {
        SCOPED_TRACE(std::to_string(test_case.offset) + ", " + std::to_string(test_case.count) + " bytes");
        u32 read = 99;
        bool fails = test_case.expected == 0 && test_case.count != 0;
        EXPECT_EQ(platform_file_read_at(file, into.data(), test_case.count, test_case.offset, &read) != 0, !fails);
        if (fails) {
            EXPECT_EQ(read, 0u);
            EXPECT_NE(platform_last_error(), 0u);
            continue;
        }
        // Short reads are allowed by the contract; a regular file gives all.
        EXPECT_EQ(read, test_case.expected);
        EXPECT_EQ(into.substr(0, read), bytes.substr(test_case.offset, read));
    }
    platform_file_close(file);
}

// ---- a new file in the place of an old one ------------------------------------

static const char PARTIAL_NAME[] = "measurements.txt.partial";

// A file made under the partial name and written with the given text.
static PlatformHandle platform_test_partial(const TempFolder &folder, const char *text) {
    PlatformHandle file = platform_file_create(folder.file(PARTIAL_NAME).c_str());
    EXPECT_NE(file, PLATFORM_INVALID_HANDLE);
    u32 written = 0;
    u32 count = (u32)strlen(text);
    EXPECT_NE(platform_file_write(file, text, count, &written), 0u);
    EXPECT_EQ(written, count);
    return file;
}

TEST(PlatformFiles, ReplacePutsTheNewFileInPlaceOfTheOld) {
    for (bool old_file : {true, false}) {
        SCOPED_TRACE(old_file ? "over an old file" : "where there was none");
        TempFolder folder;
        if (old_file) folder.write("measurements.txt", "an older and much longer content\n");
        PlatformHandle file = platform_test_partial(folder, "b;2.5\n");
        ASSERT_NE(platform_file_replace(file, folder.file(PARTIAL_NAME).c_str(), folder.file("measurements.txt").c_str()),
                  0u)
            << platform_last_error();
        EXPECT_EQ(folder.read("measurements.txt"), "b;2.5\n");
        EXPECT_FALSE(std::filesystem::exists(folder.file(PARTIAL_NAME)));
        // The partial name is free for the next creator, which gets an empty
        // file of its own and leaves the replaced one alone.
        PlatformHandle next = platform_file_create(folder.file(PARTIAL_NAME).c_str());
        ASSERT_NE(next, PLATFORM_INVALID_HANDLE);
        platform_file_close(next);
        EXPECT_EQ(folder.read(PARTIAL_NAME), "");
        EXPECT_EQ(folder.read("measurements.txt"), "b;2.5\n");
    }
}

// A folder in the way: the move is refused with the system's code, the new
// file is gone and the folder stays.
TEST(PlatformFiles, ARefusedReplaceRemovesTheNewFile) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("measurements.txt"));
    PlatformHandle file = platform_test_partial(folder, "b;2.5\n");
    platform_last_error_clear();
    EXPECT_EQ(platform_file_replace(file, folder.file(PARTIAL_NAME).c_str(), folder.file("measurements.txt").c_str()),
              0u);
    EXPECT_NE(platform_last_error(), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder.file(PARTIAL_NAME)));
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("measurements.txt")));
}

// A second creator of the partial name is kept out while the first writes it,
// and leaves its contents alone.
TEST(PlatformFiles, ASecondCreatorIsRefused) {
    TempFolder folder;
    PlatformHandle file = platform_test_partial(folder, "b;2.5\n");
    platform_last_error_clear();
    EXPECT_EQ(platform_file_create(folder.file(PARTIAL_NAME).c_str()), PLATFORM_INVALID_HANDLE);
    EXPECT_NE(platform_last_error(), 0u);
    EXPECT_NE(platform_file_replace(file, folder.file(PARTIAL_NAME).c_str(), folder.file("measurements.txt").c_str()),
              0u);
    EXPECT_EQ(folder.read("measurements.txt"), "b;2.5\n");
}

struct ReplaceableCase {
    const char *what;
    int kind;  // 0 nothing, 1 a regular file, 2 a folder
    bool replaceable;
    u32 linux_code;
    u32 windows_code;
};

TEST(PlatformFiles, WhatMayBeReplaced) {
    const ReplaceableCase cases[] = {
        {"nothing of that name", 0, true, 0, 0},
        {"a regular file", 1, true, 0, 0},
        // As the creation of the file itself is refused.
        {"a folder", 2, false, 21, 5},
    };
    for (const ReplaceableCase &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        TempFolder folder;
        if (test_case.kind == 1) folder.write("measurements.txt", "a;1.0\n");
        if (test_case.kind == 2) std::filesystem::create_directory(folder.file("measurements.txt"));
        platform_last_error_clear();
        u32 result = platform_file_replaceable(folder.file("measurements.txt").c_str());
        EXPECT_EQ(result != 0, test_case.replaceable);
#ifdef _WIN32
        u32 code = test_case.windows_code;
#else
        u32 code = test_case.linux_code;
#endif
        if (!test_case.replaceable) EXPECT_EQ(platform_last_error(), code);
        // Asking changes nothing.
        if (test_case.kind == 1) EXPECT_EQ(folder.read("measurements.txt"), "a;1.0\n");
    }
}

// ---- the file that an early end removes ---------------------------------------

// Makes the partial file, names it for removal (or not), and ends through the
// fatal path, as a failed write of generate does.
static void platform_test_fatal_with_partial(const std::string &folder_path, bool discard) {
    console_init();
    std::string name = folder_path + "/" + PARTIAL_NAME;
    static std::string kept_name;
    kept_name = name;
    PlatformHandle file = platform_file_create(kept_name.c_str());
    if (file == PLATFORM_INVALID_HANDLE) platform_exit(99);
    u32 written = 0;
    platform_file_write(file, "a;1.0\n", 6, &written);
    if (discard) platform_file_discard_on_exit(file, kept_name.c_str());
    fatal_error(2);
}

TEST(PlatformFilesDeathTest, AFatalErrorRemovesTheFileNamedForIt) {
    for (bool discard : {true, false}) {
        SCOPED_TRACE(discard ? "named" : "not named");
        TempFolder folder(discard ? "platform-discard-death-test" : "platform-keep-death-test");
        folder.write("measurements.txt", "b;2.0\n");
        EXPECT_EXIT(platform_test_fatal_with_partial(folder.path, discard), testing::ExitedWithCode(2), "");
        EXPECT_EQ(std::filesystem::exists(folder.file(PARTIAL_NAME)), !discard);
        EXPECT_EQ(folder.read("measurements.txt"), "b;2.0\n");
    }
}

// Named and then no longer: the fatal path leaves the file.
static void platform_test_fatal_after_disarm(const std::string &folder_path) {
    console_init();
    static std::string kept_name;
    kept_name = folder_path + "/" + PARTIAL_NAME;
    PlatformHandle file = platform_file_create(kept_name.c_str());
    if (file == PLATFORM_INVALID_HANDLE) platform_exit(99);
    platform_file_discard_on_exit(file, kept_name.c_str());
    platform_file_discard_on_exit(file, 0);
    fatal_error(2);
}

TEST(PlatformFilesDeathTest, AFileNoLongerNamedStays) {
    TempFolder folder("platform-disarmed-death-test");
    EXPECT_EXIT(platform_test_fatal_after_disarm(folder.path), testing::ExitedWithCode(2), "");
    EXPECT_TRUE(std::filesystem::exists(folder.file(PARTIAL_NAME)));
}

// A reader of the old file, such as a run that maps it: Linux replaces the
// name and the reader keeps the old file; Windows replaces no file that is
// open without shared deletion, and the new file goes.
TEST(PlatformFiles, ReplaceWhileAReaderHoldsTheOldFile) {
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\n");
    PlatformHandle reader = platform_file_open_read(folder.file("measurements.txt").c_str());
    ASSERT_NE(reader, PLATFORM_INVALID_HANDLE);
    PlatformHandle file = platform_test_partial(folder, "b;2.5\n");
    platform_last_error_clear();
    u32 replaced = platform_file_replace(file, folder.file(PARTIAL_NAME).c_str(), folder.file("measurements.txt").c_str());
    u32 code = platform_last_error();
    u64 size = 0;
    EXPECT_NE(platform_file_size(reader, &size), 0u);
    platform_file_close(reader);
    EXPECT_EQ(size, 6u);
    EXPECT_FALSE(std::filesystem::exists(folder.file(PARTIAL_NAME)));
#ifdef _WIN32
    EXPECT_EQ(replaced, 0u);
    EXPECT_NE(code, 0u);  // 5 under Wine
    EXPECT_EQ(folder.read("measurements.txt"), "a;1.0\n");
#else
    (void)code;
    EXPECT_NE(replaced, 0u);
    EXPECT_EQ(folder.read("measurements.txt"), "b;2.5\n");
#endif
}
