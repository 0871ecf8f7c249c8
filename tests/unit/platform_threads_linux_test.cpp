// The Linux threads' own parts: the thread-local block that each thread gets
// from the program's template, the processors of the affinity mask, and the
// memory that a join gives back.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/platform.h"

// Initialised data, so that each block must start as a copy of the template.
static thread_local u32 test_thread_value = 0x5EED1234u;
static thread_local u64 test_thread_zeroed[4];

struct TestThreadLocal {
    u32 value_at_start;
    u64 zeroed_at_start;
    u32 *value_address;
};

static void test_thread_local_run(void *argument) {
    TestThreadLocal *seen = (TestThreadLocal *)argument;
    seen->value_at_start = test_thread_value;
    seen->zeroed_at_start = test_thread_zeroed[0] | test_thread_zeroed[3];
    seen->value_address = &test_thread_value;
    test_thread_value = 7;
    test_thread_zeroed[3] = 9;
}

TEST(LinuxThreads, EachThreadStartsFromTheThreadLocalTemplate) {
    test_thread_value = 42;
    test_thread_zeroed[0] = 1;
    for (int round = 0; round < 2; round += 1) {
        TestThreadLocal seen = {0, 1, nullptr};
        PlatformHandle thread = platform_thread_start(test_thread_local_run, &seen, 1 << 16);
        ASSERT_NE(thread, PLATFORM_INVALID_HANDLE);
        platform_thread_join(thread);
        EXPECT_EQ(seen.value_at_start, 0x5EED1234u);
        EXPECT_EQ(seen.zeroed_at_start, 0u);
        EXPECT_NE(seen.value_address, &test_thread_value);
    }
    // The workers' writes went to their own blocks.
    EXPECT_EQ(test_thread_value, 42u);
    EXPECT_EQ(test_thread_zeroed[0], 1u);
    EXPECT_EQ(test_thread_zeroed[3], 0u);
}

// Whether any mapping of this process holds the address. Other mappings may
// come and go meanwhile (a sanitizer's allocator makes its own), so the test
// asks about the threads' own addresses rather than counting.
static bool test_is_mapped(const void *address) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    u64 at = (u64)address;
    while (std::getline(maps, line)) {
        u64 start = 0, end = 0;
        if (sscanf(line.c_str(), "%lx-%lx", &start, &end) == 2 && start <= at && at < end) return true;
    }
    return false;
}

static void test_nothing(void *) {}

TEST(LinuxThreads, JoinUnmapsTheThreadsMemory) {
    PlatformHandle threads[100];
    for (PlatformHandle &thread : threads) {
        thread = platform_thread_start(test_nothing, nullptr, 1 << 16);
        ASSERT_NE(thread, PLATFORM_INVALID_HANDLE);
    }
    // A handle points into its thread's own mapping.
    for (PlatformHandle thread : threads) EXPECT_TRUE(test_is_mapped((const void *)thread));
    for (PlatformHandle thread : threads) platform_thread_join(thread);
    for (PlatformHandle thread : threads) EXPECT_FALSE(test_is_mapped((const void *)thread));
}

// Restores the calling thread's affinity mask when the test ends.
struct TestAffinity {
    cpu_set_t saved;
    TestAffinity() { sched_getaffinity(0, sizeof(saved), &saved); }
    ~TestAffinity() { sched_setaffinity(0, sizeof(saved), &saved); }
};

TEST(LinuxThreads, ProcessorCountIsTheAffinityMask) {
    TestAffinity affinity;
    EXPECT_EQ(platform_processor_count(), (u32)CPU_COUNT(&affinity.saved));
    EXPECT_LE(platform_processor_count(), (u32)sysconf(_SC_NPROCESSORS_CONF));

    // Restricted, as taskset restricts it: to the first allowed processor,
    // then to the first two.
    cpu_set_t some;
    CPU_ZERO(&some);
    u32 allowed = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && allowed < 2; cpu += 1) {
        if (!CPU_ISSET(cpu, &affinity.saved)) continue;
        CPU_SET(cpu, &some);
        allowed += 1;
        ASSERT_EQ(sched_setaffinity(0, sizeof(some), &some), 0);
        EXPECT_EQ(platform_processor_count(), allowed);
    }
}
