// Every duration is counted in time-stamp-counter ticks; calibration against the
// system's performance counter turns ticks into seconds.
#pragma once

#include "../platform/processor.h"

// Ticks per second, set by run and benchmark; 0 until then.
extern u64 tsc_frequency;

// Busy-polls the performance counter for about the given milliseconds and
// returns the counter's ticks per second, or 0 when no counter time elapsed.
u64 calibrate_tsc(u64 milliseconds);

// Performance-counter counts to poll for: (frequency × milliseconds) ÷ 1000,
// wrapping and truncating.
u64 clock_calibration_target(u64 counter_frequency, u64 milliseconds);

// Ticks per second from a tick span and the counter counts that it enclosed,
// (ticks × frequency) ÷ elapsed without wrap-around, truncated; 0 when no count
// elapsed, and the largest value when the rate does not fit 64 bits.
u64 clock_calibration_rate(u64 ticks, u64 counter_frequency, u64 elapsed);

// seconds = ticks ÷ rate, both converted to the nearest double.
f64 clock_seconds(u64 ticks, u64 ticks_per_second);

// Opens an interval: a full fence, then the plain counter read.
static inline u64 clock_start_stamp() {
    processor_fence();
    return processor_timestamp();
}

// Closes an interval: the waiting counter read, then a full fence.
static inline u64 clock_end_stamp() {
    u64 stamp = processor_timestamp_ordered();
    processor_fence();
    return stamp;
}

// Brings the counter instructions and fences into the pipeline before the first stamp.
static inline void clock_warm_up() {
    processor_fence();
    processor_fence();
    processor_fence();
    processor_timestamp_ordered();
    processor_fence();
}
