// Holds every registered attempt to Attempt 01's result (the registry's first
// row): the same bytes, placed right against a page that faults on any access,
// go through each attempt in the shapes its row lists and at the kernel
// levels this processor supports, and the result lines must be equal byte for
// byte, whatever the attempt. Shared by the differential unit tests, which run
// every shape at every level, and the fuzzer, which runs one of each
// (differential_plan.h); no test framework here.
#pragma once

#include <string>
#include <vector>

#include "attempts/frame/station_map.h"
#include "differential_plan.h"
#include "platform/base_types.h"

struct GuardedBytes {
    u8 *pages = nullptr;
    u64 span = 0;
    const u8 *bytes = nullptr;
    u64 size = 0;

    GuardedBytes(const u8 *data, u64 count, GuardPlacement placement);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes &) = delete;
    GuardedBytes &operator=(const GuardedBytes &) = delete;
};

// The result line that the shared output function makes of a table.
std::string differential_result_line(const StationMap *map);

// Empty when `actual` gives the same result line as `expected` and, with
// `bit_for_bit` (for an attempt that adds in file order), holds the same
// stations in the same slots with the same bits of count, sum, minimum and
// maximum; otherwise what differs.
std::string differential_compare(const StationMap *expected, const StationMap *actual, bool bit_for_bit);

// Runs every registered attempt after the first in the shapes of its row that
// the plan names and at every supported kernel level, in the plan's
// placements, and compares each with Attempt 01 on the same placement; a run
// that reports a kernel level other than the one forced is a difference too.
// One description per difference found.
std::vector<std::string> differential_run(const std::string &input, const DifferentialPlan *plan);

// differential_run in every way: both placements, every shape.
std::vector<std::string> differential_check(const std::string &input);
