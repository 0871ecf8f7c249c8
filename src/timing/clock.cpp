#include "clock.h"

#include "../platform/platform.h"

u64 tsc_frequency;

u64 clock_calibration_target(u64 counter_frequency, u64 milliseconds) {
    return counter_frequency * milliseconds / 1000;
}

u64 clock_calibration_rate(u64 ticks, u64 counter_frequency, u64 elapsed) {
    if (elapsed == 0) return 0;
    // With a counter at 1 GHz the 64-bit product wraps once the loop spans
    // about 7.5 s of ticks (a stopped or starved process), and every time
    // would come out wrong: 128 bits hold any product of two 64-bit values.
    unsigned __int128 rate = (unsigned __int128)ticks * counter_frequency / elapsed;
    return rate > (unsigned __int128)~(u64)0 ? ~(u64)0 : (u64)rate;
}

f64 clock_seconds(u64 ticks, u64 ticks_per_second) { return (f64)ticks / (f64)ticks_per_second; }

u64 calibrate_tsc(u64 milliseconds) {
    u64 counter_frequency = platform_counter_frequency();
    u64 target = clock_calibration_target(counter_frequency, milliseconds);
    u64 start_ticks = clock_start_stamp();
    u64 start_count = platform_counter_now();
    u64 elapsed = 0;
    while (elapsed < target) elapsed = platform_counter_now() - start_count;
    u64 end_ticks = clock_start_stamp();
    return clock_calibration_rate(end_ticks - start_ticks, counter_frequency, elapsed);
}
