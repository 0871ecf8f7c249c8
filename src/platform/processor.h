// The time-stamp counter and the full fence. Inline at the point of use: a stamp
// is one fence and one counter instruction, with no call and no branch.
#pragma once

#include <x86intrin.h>

#include "base_types.h"

static inline u64 processor_timestamp() { return __rdtsc(); }

// Waits until all earlier instructions have completed; the processor id is dropped.
static inline u64 processor_timestamp_ordered() {
    unsigned int processor_id;
    return __rdtscp(&processor_id);
}

// A spin-wait hint: lets a waiting thread yield the core's resources.
static inline void processor_pause() { _mm_pause(); }

static inline void processor_fence() { __atomic_thread_fence(__ATOMIC_SEQ_CST); }
