// The Linux file operations' own cases: files that are not regular ones,
// refused at once instead of waited on, and the stop signals that remove the
// file named for removal before the process ends by them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/console.h"
#include "platform/linux_signals.h"
#include "platform/platform.h"
#include "temp_folder.h"

// A FIFO without a writer would keep a blocking open waiting for ever; the
// reader and the replacement check refuse it at once with ENODEV, as the
// kernel refuses to map it, and a folder with EISDIR.
TEST(PlatformFilesLinux, FilesThatAreNotRegularAreRefused) {
    struct RefusedCase {
        const char *what;
        bool fifo;
        u32 code;
    };
    const RefusedCase cases[] = {{"a FIFO", true, 19}, {"a folder", false, 21}};
    for (const RefusedCase &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        TempFolder folder;
        std::string path = folder.file("measurements.txt");
        ASSERT_EQ(test_case.fifo ? mkfifo(path.c_str(), 0644) : mkdir(path.c_str(), 0755), 0);
        platform_last_error_clear();
        EXPECT_EQ(platform_file_open_read(path.c_str()), PLATFORM_INVALID_HANDLE);
        EXPECT_EQ(platform_last_error(), test_case.code);
        platform_last_error_clear();
        EXPECT_EQ(platform_file_replaceable(path.c_str()), 0u);
        EXPECT_EQ(platform_last_error(), test_case.code);
    }
}

// A regular file that the user may not write is not replaced either, as its
// own creation was refused (root writes any file).
TEST(PlatformFilesLinux, AReadOnlyFileIsNotReplaced) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\n");
    ASSERT_EQ(chmod(folder.file("measurements.txt").c_str(), 0444), 0);
    platform_last_error_clear();
    EXPECT_EQ(platform_file_replaceable(folder.file("measurements.txt").c_str()), 0u);
    EXPECT_EQ(platform_last_error(), 13u);
}

// ---- stops ----------------------------------------------------------------------

// In a child of its own: names a new file for removal and sends itself the
// signal. The exit status says how it ended: by the signal, or 0 when the
// signal was ignored and the child went on.
static int platform_test_stopped_child(const std::string &name, int stop_signal, bool ignored) {
    pid_t child = fork();
    if (child == 0) {
        signal(stop_signal, ignored ? SIG_IGN : SIG_DFL);
        console_init();
        PlatformHandle file = platform_file_create(name.c_str());
        if (file == PLATFORM_INVALID_HANDLE) _exit(99);
        platform_file_discard_on_exit(file, name.c_str());
        // From another thread's view as well as this one's: the signal is
        // for the process.
        kill(getpid(), stop_signal);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(PlatformFilesLinux, AStopRemovesTheFileAndEndsAsTheSignalDoes) {
    for (int stop_signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(stop_signal));
        TempFolder folder;
        std::string name = folder.file("measurements.txt.partial");
        int status = platform_test_stopped_child(name, stop_signal, false);
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), stop_signal);
        EXPECT_FALSE(std::filesystem::exists(name));
    }
}

// A signal that the process was started with ignored, as nohup and a shell's
// background jobs start it, stays ignored, and the file stays.
TEST(PlatformFilesLinux, AStopIgnoredAtStartStaysIgnored) {
    for (int stop_signal : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(stop_signal));
        TempFolder folder;
        std::string name = folder.file("measurements.txt.partial");
        int status = platform_test_stopped_child(name, stop_signal, true);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(std::filesystem::exists(name));
    }
}

// Two threads of a child that take the file to discard at the same moment,
// as a stop and a fatal error on two threads would: one of them removes it
// and goes on to end the process, the other waits for that. The child ends
// with the number of takes that returned. The moment is a few instructions
// wide, so the race is run many times; a take that is no single exchange
// lets both return now and then.
static int platform_test_takes_returned(const std::string &name) {
    pid_t child = fork();
    if (child == 0) {
        console_init();
        PlatformHandle file = platform_file_create(name.c_str());
        if (file == PLATFORM_INVALID_HANDLE) _exit(99);
        platform_file_discard_on_exit(file, name.c_str());
        std::atomic<u32> ready{0}, returned{0};
        auto take = [&] {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            linux_discard_take();
            returned.fetch_add(1);
        };
        std::thread first(take), second(take);
        first.detach();
        second.detach();
        while (returned.load() == 0) sched_yield();
        // Time for the other take to return too, if it may.
        usleep(1000);
        _exit((int)returned.load());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PlatformFilesLinux, OneOfTwoTakesAtOnceRemovesTheFile) {
    TempFolder folder;
    std::string name = folder.file("measurements.txt.partial");
    for (u32 trial = 0; trial < 1000; trial += 1) {
        ASSERT_EQ(platform_test_takes_returned(name), 1) << "trial " << trial;
        ASSERT_FALSE(std::filesystem::exists(name));
    }
}

// How much of a file the page cache holds: all of a file just written, none
// once its pages are dropped, and the end of a file whose last page is partly
// used counts as its bytes.
TEST(PlatformFilesLinux, CachedBytesOfAFile) {
    TempFolder folder;
    std::string text(3 * 4096 + 100, 'x');
    folder.write("cached.txt", text);
    PlatformHandle file = platform_file_open_read(folder.file("cached.txt").c_str());
    ASSERT_NE(file, PLATFORM_INVALID_HANDLE);
    u64 cached = 1;
    ASSERT_EQ(platform_file_cached_bytes(file, text.size(), &cached), 1u);
    EXPECT_EQ(cached, text.size());
    // Asking reads no page in.
    fsync((int)file);
    posix_fadvise((int)file, 0, 0, POSIX_FADV_DONTNEED);
    ASSERT_EQ(platform_file_cached_bytes(file, text.size(), &cached), 1u);
    EXPECT_LE(cached, text.size());
    if (cached == 0) {
        ASSERT_EQ(platform_file_cached_bytes(file, text.size(), &cached), 1u);
        EXPECT_EQ(cached, 0u);
    }
    platform_file_close(file);

    folder.write("empty.txt", "");
    PlatformHandle empty = platform_file_open_read(folder.file("empty.txt").c_str());
    ASSERT_EQ(platform_file_cached_bytes(empty, 0, &cached), 1u);
    EXPECT_EQ(cached, 0u);
    platform_file_close(empty);
}
