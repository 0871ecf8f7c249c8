// The Linux threads' own parts: the thread-local block that each thread gets
// from the program's template, the processors of the affinity mask, and the
// memory that a join gives back.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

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

static u32 test_mapping_count() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    u32 count = 0;
    while (std::getline(maps, line)) count += 1;
    return count;
}

static void test_nothing(void *) {}

TEST(LinuxThreads, JoinUnmapsTheThreadsMemory) {
    PlatformHandle first = platform_thread_start(test_nothing, nullptr, 1 << 16);
    ASSERT_NE(first, PLATFORM_INVALID_HANDLE);
    platform_thread_join(first);
    u32 before = test_mapping_count();
    PlatformHandle threads[100];
    for (PlatformHandle &thread : threads) {
        thread = platform_thread_start(test_nothing, nullptr, 1 << 16);
        ASSERT_NE(thread, PLATFORM_INVALID_HANDLE);
    }
    EXPECT_GE(test_mapping_count(), before + 100);
    for (PlatformHandle thread : threads) platform_thread_join(thread);
    EXPECT_EQ(test_mapping_count(), before);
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
