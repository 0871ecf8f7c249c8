// The six time-stamp-counter readings that an attempt leaves for its caller.
#pragma once

#include "../../platform/base_types.h"

struct AttemptTimings {
    u64 parse_start;
    u64 parse_end;
    u64 output_start;
    u64 output_end;
    u64 attempt_start;
    u64 attempt_end;
};
