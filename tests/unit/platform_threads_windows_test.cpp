// The Windows threads' own parts: the processors of the process's affinity
// mask, and the handles that a join gives back.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <gtest/gtest.h>

#include "platform/platform.h"

// Holds the platform layer's threads against what Win32 itself reports: the processor count
// against the process's affinity mask, and the handle of a joined thread against the system's
// handle table. The first test narrows the mask of the whole process, then sets the old one again.
static u32 test_bit_count(DWORD_PTR bits) {
    u32 count = 0;
    // Each pass clears the lowest set bit: 1011 becomes 1010, 1000, then 0, a count of 3.
    for (; bits != 0; bits &= bits - 1) count += 1;
    return count;
}

TEST(WindowsThreads, ProcessorCountIsTheAffinityMask) {
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask));
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(platform_processor_count(), test_bit_count(process_mask));
    EXPECT_LE(platform_processor_count(), (u32)info.dwNumberOfProcessors);

    // Restricted to the lowest allowed processor, then given back.
    DWORD_PTR lowest = process_mask & (~process_mask + 1);
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), lowest));
    // A count remembered from the calls above would fail here on a machine with several
    // processors.
    EXPECT_EQ(platform_processor_count(), 1u);
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), process_mask));
    EXPECT_EQ(platform_processor_count(), test_bit_count(process_mask));
}

static void test_nothing(void *) {}

TEST(WindowsThreads, JoinClosesTheThreadsHandle) {
    PlatformHandle threads[50];
    for (PlatformHandle &thread : threads) {
        thread = platform_thread_start(test_nothing, nullptr, 1 << 16);
        ASSERT_NE(thread, PLATFORM_INVALID_HANDLE);
    }
    // All 50 threads are started before the first join, so no later start in this test can reuse a
    // closed handle's value.
    for (PlatformHandle thread : threads) {
        HANDLE handle = (HANDLE)(uintptr_t)thread;
        DWORD flags = 0;
        EXPECT_TRUE(GetHandleInformation(handle, &flags));
        platform_thread_join(thread);
        EXPECT_FALSE(GetHandleInformation(handle, &flags));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    }
}
