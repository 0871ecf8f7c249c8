// Which of the runs that hold every attempt to Attempt 01 an input gets
// (differential.h). The differential tests make every one of them; the fuzzer,
// which must try hundreds of inputs a second, makes one placement, and one
// shape at one kernel level of each attempt's row, chosen from a hash of the
// input's bytes, so that a saved input runs the same way again.
#pragma once

#include "bench/attempt_registry.h"
#include "platform/base_types.h"

// Bytes in committed pages with an inaccessible page right after their last
// byte (GUARD_AFTER) or right before their first (GUARD_BEFORE).
enum GuardPlacement : u32 { GUARD_AFTER, GUARD_BEFORE, GUARD_PLACEMENT_COUNT };

enum : u32 {
    // DifferentialPlan.shapes: every shape of the row that takes the input.
    DIFFERENTIAL_EVERY_SHAPE = ~0u,
    // DifferentialPlan.kernel_levels: every level the processor supports.
    DIFFERENTIAL_EVERY_KERNEL_LEVEL = ~0u,
};

enum : u64 {
    // The fuzzer's chunks are at least a this-many-th of the input, so that
    // a run makes some 40 to 120 claims (more workers, more small claims at
    // the end) whatever the shape's chunks: a claim's set-up and the flush
    // after it cost more than the lines of a small chunk, and thousands of
    // them on an input of tens of kilobytes took most of its time. Inputs up
    // to this many bytes are still cut at every byte.
    DIFFERENTIAL_FUZZ_CLAIMS = 64,
    // An input of n bytes above this size runs a shape of a fixed count of
    // threads above one with the chance DIFFERENTIAL_FUZZ_THREADS_BYTES / n
    // only: libFuzzer's coverage counters are shared by every thread, and
    // threads that scan at once contend for them, so that on a large input
    // such a run costs as much as two or three of one thread.
    DIFFERENTIAL_FUZZ_THREADS_BYTES = 8192,
};

struct DifferentialPlan {
    u32 placements;  // bits 1 << GuardPlacement
    // By registry row: an index into the row's shapes, or
    // DIFFERENTIAL_EVERY_SHAPE. A shape whose input_bytes_limit the input
    // passes is skipped either way.
    u32 shapes[ATTEMPT_REGISTRY_CAPACITY];
    // By registry row: bits 1 << level of the kernel levels to run, of those
    // the processor supports (a row without kernels runs at none).
    u32 kernel_levels[ATTEMPT_REGISTRY_CAPACITY];
    // A shape that sets its own chunk size runs with chunks of at least this
    // many bytes (0: as its row says).
    u64 chunk_bytes_floor;
};

// Bits 1 << level of the kernel levels this processor supports, asked of it
// once: each question runs CPUID, which a virtual machine may trap, and the
// fuzzer plans every input.
u32 differential_kernel_levels_supported();

// Both placements, every shape of every row at every kernel level, each with
// its own chunks.
DifferentialPlan differential_plan_every_way();

// The fuzzer's runs of these bytes: one placement, and one shape and one
// supported kernel level per row, each from its own part of the bytes' hash:
// a kernel's levels differ in a few primitives, and running each level on
// about every other input nearly halves an input's time; a shape with a fixed count of threads
// above one only where the size or the hash lets it
// (DIFFERENTIAL_FUZZ_THREADS_BYTES), unless the row has no other; chunks of at
// least size / DIFFERENTIAL_FUZZ_CLAIMS, by the hash up to twice that, so
// that the cuts fall at other bytes for other inputs.
DifferentialPlan differential_plan_for_fuzzing(const u8 *bytes, u64 size);
