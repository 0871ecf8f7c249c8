// The calibration on the real counters when the process stalls inside its
// loop, as a stopped or starved process does.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <thread>

#include "timing/clock.h"

static u64 clock_test_nanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (u64)now.tv_sec * 1000000000ull + (u64)now.tv_nsec;
}

static std::atomic<u64> clock_test_stall_nanoseconds;

// Runs on the calibrating thread, in the middle of its polling loop.
static void clock_test_stall(int) {
    timespec pause = {0, (long)clock_test_stall_nanoseconds.load()};
    nanosleep(&pause, nullptr);
}

// The counter's rate measured here, with the same two clocks but none of the
// calibration's code.
static double clock_test_reference_rate() {
    u64 start_ticks = __rdtsc();
    u64 start = clock_test_nanoseconds();
    while (clock_test_nanoseconds() - start < 100000000) {
    }
    u64 end_ticks = __rdtsc();
    u64 end = clock_test_nanoseconds();
    return (double)(end_ticks - start_ticks) * 1e9 / (double)(end - start);
}

TEST(ClockLinux, StallThatOvershootsTheTargetStillGivesTheTrueRate) {
    struct sigaction action = {};
    struct sigaction saved = {};
    action.sa_handler = clock_test_stall;
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
    const u64 stall = 400000000;  // four times the 100 ms target
    clock_test_stall_nanoseconds = stall;
    double reference = clock_test_reference_rate();

    // The stall must fall inside the loop for the case to mean anything; a
    // machine too busy to deliver it within 90 ms gets a few more tries.
    bool stalled_inside = false;
    u64 rate = 0;
    for (int attempt = 0; attempt < 5 && !stalled_inside; attempt += 1) {
        pthread_t calibrating = pthread_self();
        std::thread interrupter([calibrating] {
            timespec wait = {0, 10000000};
            nanosleep(&wait, nullptr);
            pthread_kill(calibrating, SIGUSR1);
        });
        u64 start = clock_test_nanoseconds();
        rate = calibrate_tsc(100);
        u64 took = clock_test_nanoseconds() - start;
        interrupter.join();
        stalled_inside = took >= stall;
    }
    sigaction(SIGUSR1, &saved, nullptr);
    ASSERT_TRUE(stalled_inside) << "the stall never fell inside the calibration";
    // Dividing by the 100 ms target instead of the 500 ms that passed would
    // give five times the rate.
    EXPECT_NEAR((double)rate / reference, 1.0, 0.1) << rate << " against " << reference;
}
