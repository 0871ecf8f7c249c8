// A write that succeeds without taking a byte, as a full pipe in non-blocking
// mode answers: the backend reports it as a failure, so that the write loop of
// generate ends with an error instead of trying again forever.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

TEST(PlatformFilesWindows, AWriteThatTakesNothingFails) {
    std::string name = "\\\\.\\pipe\\stationbench-test-" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_NOWAIT,
                                     1, 4096, 4096, 0, 0);
    ASSERT_NE(server, INVALID_HANDLE_VALUE) << GetLastError();
    HANDLE client = CreateFileA(name.c_str(), GENERIC_WRITE, 0, 0, OPEN_EXISTING, 0, 0);
    ASSERT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    ASSERT_TRUE(SetNamedPipeHandleState(client, &mode, 0, 0)) << GetLastError();

    // Nobody reads: the pipe takes what fits, if anything, and then nothing.
    std::vector<char> data(1 << 20, 'x');
    u32 result = 1;
    u32 written = 0;
    for (int attempt = 0; attempt < 100 && result != 0; attempt += 1) {
        result = platform_file_write((PlatformHandle)(uintptr_t)client, data.data(), (u32)data.size(), &written);
        if (result != 0) EXPECT_GT(written, 0u);
    }
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(platform_last_error(), (u32)ERROR_WRITE_FAULT);
    CloseHandle(client);
    CloseHandle(server);
}

// Windows does not tell which of a file's pages its cache holds.
TEST(PlatformFilesWindows, CachedBytesAreUnknown) {
    char path[MAX_PATH];
    char folder[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
    ASSERT_NE(GetTempFileNameA(folder, "sb", 0, path), 0u);
    PlatformHandle file = platform_file_open_read(path);
    ASSERT_NE(file, PLATFORM_INVALID_HANDLE);
    u64 cached = 7;
    EXPECT_EQ(platform_file_cached_bytes(file, 0, &cached), 0u);
    EXPECT_EQ(cached, 7u);
    platform_file_close(file);
    DeleteFileA(path);
}
