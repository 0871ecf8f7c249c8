// Threads of the platform layer, on both systems: many at once, each one's work
// seen by the thread that joins it, a last error of their own, and a failure in
// any of them ending the process as a failure anywhere does. Thread bodies call
// only the platform layer and atomics, never the test framework.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generate/generator.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/processor.h"
#include "temp_folder.h"

static const u64 TEST_THREAD_STACK_SIZE = 256 * 1024;

static void test_wait_for(const u32 *flag, u32 value) {
    while (__atomic_load_n(flag, __ATOMIC_ACQUIRE) != value) processor_pause();
}

static void test_set(u32 *flag, u32 value) { __atomic_store_n(flag, value, __ATOMIC_RELEASE); }

// ---- many threads ----------------------------------------------------------------

struct TestWork {
    u64 seed;
    u64 result;
    u32 *started;
    u32 *release;
};

static u64 test_work_value(u64 seed) {
    u64 state = seed;
    for (u32 i = 0; i < 100000; i += 1) state = xorshift64_step(state);
    return state;
}

static void test_work_run(void *argument) {
    TestWork *work = (TestWork *)argument;
    // Every thread is up before any finishes: they run side by side.
    __atomic_fetch_add(work->started, 1, __ATOMIC_ACQ_REL);
    test_wait_for(work->release, 1);
    work->result = test_work_value(work->seed);
}

TEST(PlatformThreads, ManyAtOnceEachOnesWorkSeenByTheJoiner) {
    const u32 thread_count = 64;
    u32 started = 0;
    u32 release = 0;
    std::vector<TestWork> work(thread_count);
    std::vector<PlatformHandle> threads(thread_count);
    for (u32 i = 0; i < thread_count; i += 1) {
        work[i] = TestWork{0x9E3779B97F4A7C15ull * (i + 1), 0, &started, &release};
        threads[i] = platform_thread_start(test_work_run, &work[i], TEST_THREAD_STACK_SIZE);
        ASSERT_NE(threads[i], PLATFORM_INVALID_HANDLE) << i;
    }
    test_wait_for(&started, thread_count);
    test_set(&release, 1);
    // Joined in the reverse order of their start, whatever order they end in.
    for (u32 i = thread_count; i-- > 0;) platform_thread_join(threads[i]);
    for (u32 i = 0; i < thread_count; i += 1) EXPECT_EQ(work[i].result, test_work_value(work[i].seed)) << i;
}

TEST(PlatformThreads, StartedAndJoinedOneAfterAnother) {
    // Joins that come after the thread has ended as well as before.
    u32 started = 0;
    u32 release = 1;
    for (u32 i = 0; i < 500; i += 1) {
        TestWork work = {i, 0, &started, &release};
        PlatformHandle thread = platform_thread_start(test_work_run, &work, 1 << 20);
        ASSERT_NE(thread, PLATFORM_INVALID_HANDLE) << i;
        platform_thread_join(thread);
        ASSERT_EQ(work.result, test_work_value(i)) << i;
    }
    EXPECT_EQ(started, 500u);
}

// The stack is at least as large as asked for.
struct TestDeepStack {
    u64 bytes;
    u64 sum;
};

static void test_deep_stack_run(void *argument) {
    TestDeepStack *deep = (TestDeepStack *)argument;
    volatile u8 block[192 * 1024];
    for (u64 i = 0; i < sizeof(block); i += 1) block[i] = (u8)i;
    u64 sum = 0;
    for (u64 i = 0; i < sizeof(block); i += 4096) sum += block[i];
    deep->bytes = sizeof(block);
    deep->sum = sum;
}

TEST(PlatformThreads, StackOfTheSizeAskedFor) {
    TestDeepStack deep = {0, 1};
    PlatformHandle thread = platform_thread_start(test_deep_stack_run, &deep, TEST_THREAD_STACK_SIZE);
    ASSERT_NE(thread, PLATFORM_INVALID_HANDLE);
    platform_thread_join(thread);
    EXPECT_EQ(deep.bytes, 192u * 1024u);
    EXPECT_EQ(deep.sum, 0u);  // every 4096th byte of the pattern is 0
}

// ---- the last error ------------------------------------------------------------

struct TestLastError {
    std::string missing_file;
    u32 step;
    u32 failed_with;
    u32 after_other_failed;
    u32 after_other_cleared;
    u32 after_own_clear;
};

static void test_last_error_run(void *argument) {
    TestLastError *test = (TestLastError *)argument;
    PlatformHandle file = platform_file_open_read(test->missing_file.c_str());
    if (file != PLATFORM_INVALID_HANDLE) platform_file_close(file);
    test->failed_with = platform_last_error();
    test_set(&test->step, 1);
    test_wait_for(&test->step, 2);  // the other thread has failed in its own way
    test->after_other_failed = platform_last_error();
    test_set(&test->step, 3);
    test_wait_for(&test->step, 4);  // the other thread has cleared its own
    test->after_other_cleared = platform_last_error();
    platform_last_error_clear();
    test->after_own_clear = platform_last_error();
    test_set(&test->step, 5);
}

TEST(PlatformThreads, EachThreadKeepsItsOwnLastError) {
    TempFolder folder;
    TestLastError test = {folder.file("missing.txt"), 0, 0, 0, 0, 0};
    PlatformHandle thread = platform_thread_start(test_last_error_run, &test, TEST_THREAD_STACK_SIZE);
    ASSERT_NE(thread, PLATFORM_INVALID_HANDLE);
    test_wait_for(&test.step, 1);

    // A folder cannot be created as a file: a different error on this thread.
    platform_last_error_clear();
    PlatformHandle refused = platform_file_create(folder.path.c_str());
    EXPECT_EQ(refused, PLATFORM_INVALID_HANDLE);
    u32 own_error = platform_last_error();
    test_set(&test.step, 2);
    test_wait_for(&test.step, 3);
    platform_last_error_clear();
    test_set(&test.step, 4);
    test_wait_for(&test.step, 5);
    u32 own_after_other_cleared = platform_last_error();
    platform_thread_join(thread);

    const u32 file_not_found = 2;  // the same number on both systems
    EXPECT_EQ(test.failed_with, file_not_found);
    EXPECT_NE(own_error, 0u);
    EXPECT_NE(own_error, file_not_found);
    EXPECT_EQ(test.after_other_failed, file_not_found);
    EXPECT_EQ(test.after_other_cleared, file_not_found);
    EXPECT_EQ(test.after_own_clear, 0u);
    EXPECT_EQ(own_after_other_cleared, 0u);
}

// ---- processors ----------------------------------------------------------------

TEST(PlatformThreads, ProcessorCountIsAtLeastOne) { EXPECT_GE(platform_processor_count(), 1u); }

// ---- failures in a worker ---------------------------------------------------------

// A code without a system text on either system: the fallback sentence.
static const u32 TEST_WORKER_ERROR = 99999;

static u32 test_visible_exit_code(u32 code) {
#ifdef _WIN32
    return code;
#else
    return code & 0xFF;  // a Linux exit status keeps the low 8 bits
#endif
}

struct TestFailingWorker {
    u32 *ready;
    u32 *go;
};

static void test_failing_worker_run(void *argument) {
    TestFailingWorker *worker = (TestFailingWorker *)argument;
    __atomic_fetch_add(worker->ready, 1, __ATOMIC_ACQ_REL);
    test_wait_for(worker->go, 1);
    fatal_error(TEST_WORKER_ERROR);
}

// Starts the workers, lets them all fail at once and waits for the end, which
// must come from them.
static void test_fail_in_workers(u32 worker_count) {
    // Standard error alone, without the console set-up: under Wine a death
    // test's process has no console to switch to UTF-8.
    console_error = platform_standard_handle(STANDARD_ERROR);
    u32 ready = 0;
    u32 go = 0;
    TestFailingWorker worker = {&ready, &go};
    PlatformHandle threads[16];
    for (u32 i = 0; i < worker_count; i += 1) {
        threads[i] = platform_thread_start(test_failing_worker_run, &worker, TEST_THREAD_STACK_SIZE);
        if (threads[i] == PLATFORM_INVALID_HANDLE) fatal_last_error();
    }
    test_wait_for(&ready, worker_count);
    test_set(&go, 1);
    for (u32 i = 0; i < worker_count; i += 1) platform_thread_join(threads[i]);
    platform_exit(0);
}

static const char TEST_WORKER_MESSAGE[] =
    "^Program terminated due to a fatal error\\. A detailed error message could not be retrieved from the "
    "system\\. The error code is 99999\\.$";

// Under AddressSanitizer every call of a function that does not return first
// asks the sanitizer's run-time about the calling thread, which it can answer
// only for threads that the C library made; on one of ours the question
// itself crashes. These run in the other builds.
#if defined(__SANITIZE_ADDRESS__)
#define TEST_SKIP_UNDER_ADDRESS_SANITIZER() GTEST_SKIP() << "fatal_error on a worker cannot run under AddressSanitizer"
#else
#define TEST_SKIP_UNDER_ADDRESS_SANITIZER()
#endif

TEST(PlatformThreadsDeathTest, FailureInAWorkerEndsTheProcessWithItsCode) {
    TEST_SKIP_UNDER_ADDRESS_SANITIZER();
    EXPECT_EXIT(test_fail_in_workers(1), testing::ExitedWithCode(test_visible_exit_code(TEST_WORKER_ERROR)),
                TEST_WORKER_MESSAGE);
}

TEST(PlatformThreadsDeathTest, WorkersFailingTogetherWriteOneMessage) {
    TEST_SKIP_UNDER_ADDRESS_SANITIZER();
    // The anchors leave room for one message alone, written whole.
    EXPECT_EXIT(test_fail_in_workers(16), testing::ExitedWithCode(test_visible_exit_code(TEST_WORKER_ERROR)),
                TEST_WORKER_MESSAGE);
}
