// A mapped input file that another process shortens while it is scanned or
// read by offset: the advisory lock keeps nobody out, and the bytes past the
// new end are gone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "attempts/attempt_01/attempt_01.h"
#include "platform/console.h"
#include "temp_folder.h"

// Maps the file, by a name that the messages name or not, has a second
// process cut it to one page, and scans it, on this thread or on one started
// for it.
static void mapped_file_test_scan_shortened(const std::string &path, bool on_another_thread, u32 named) {
    console_init();
    Arena *arena = arena_create(1 << 24, 8192, 32);
    StationMap map = station_map_create(arena);
    MappedFile file = mapped_file_open(FileName{path.c_str(), named});
    pid_t shortener = fork();
    if (shortener == 0) _exit(truncate(path.c_str(), 4096) == 0 ? 0 : 1);
    int status = 0;
    if (waitpid(shortener, &status, 0) != shortener || !WIFEXITED(status) || WEXITSTATUS(status) != 0) _exit(100);
    if (on_another_thread) {
        std::thread scanner([&] { attempt_01_scan(&map, &file); });
        scanner.join();
    } else {
        attempt_01_scan(&map, &file);
    }
    // The scan came back: it never met the missing pages.
    _exit(0);
}

// Opens the file, by a name that the messages name or not, has a second
// process cut it to one page, and reads a piece that lies past the new end by
// offset, as Attempts 04 and 05 read.
static void mapped_file_test_read_shortened(const std::string &path, u32 named) {
    console_init();
    MappedFile file = mapped_file_open(FileName{path.c_str(), named});
    pid_t shortener = fork();
    if (shortener == 0) _exit(truncate(path.c_str(), 4096) == 0 ? 0 : 1);
    int status = 0;
    if (waitpid(shortener, &status, 0) != shortener || !WIFEXITED(status) || WEXITSTATUS(status) != 0) _exit(100);
    u8 piece[1000];
    // Across the new end, then wholly past it.
    mapped_file_read(&file, 4096 - 10, piece, sizeof(piece));
    mapped_file_read(&file, 3 * 4096, piece, sizeof(piece));
    _exit(0);
}

TEST(MappedFileDeathTest, BytesCutAwayEndAReadByOffsetWithTheSystemMessage) {
    TempFolder folder;
    std::string lines;
    while (lines.size() < 3 * 4096 * 4) lines += "a;1.0\n";
    folder.write("measurements.txt", lines);
    EXPECT_EXIT(mapped_file_test_read_shortened(folder.file("measurements.txt"), 0), testing::ExitedWithCode(5),
                "^Program terminated due to a fatal error: Input/output error\n$");
    folder.write("other.txt", lines);
    EXPECT_EXIT(mapped_file_test_read_shortened(folder.file("other.txt"), 1), testing::ExitedWithCode(5),
                "^Program terminated due to a fatal error on \"" + folder.file("other.txt") +
                    "\": Input/output error\n$");
}

TEST(MappedFileDeathTest, PagesCutAwayEndTheScanWithTheSystemMessage) {
    TempFolder folder;
    std::string lines;
    while (lines.size() < 3 * 4096 * 4) lines += "a;1.0\n";
    for (bool on_another_thread : {false, true}) {
        SCOPED_TRACE(on_another_thread ? "another thread" : "the main thread");
        folder.write("measurements.txt", lines);
        EXPECT_EXIT(mapped_file_test_scan_shortened(folder.file("measurements.txt"), on_another_thread, 0),
                    testing::ExitedWithCode(5), "^Program terminated due to a fatal error: Input/output error\n$");
        // A name that the user gave is in the message, whichever thread met the page.
        folder.write("other.txt", lines);
        EXPECT_EXIT(mapped_file_test_scan_shortened(folder.file("other.txt"), on_another_thread, 1),
                    testing::ExitedWithCode(5),
                    "^Program terminated due to a fatal error on \"" + folder.file("other.txt") +
                        "\": Input/output error\n$");
    }
}
