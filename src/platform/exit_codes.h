#pragma once

#include "base_types.h"

// Application codes carry bit 29, the customer bit of system error codes, so
// they never collide with a system error used as exit code.
enum : u32 {
    EXIT_CONSOLE_SETUP_FAILED = 0x20000001,
    EXIT_MISSING_ARGUMENT = 0x20000002,
    EXIT_INVALID_ARGUMENT = 0x20000003,
    EXIT_INVALID_ATTEMPT_INDEX = 0x20000004,
    // verify: some attempt's result line is not Attempt 01's.
    EXIT_RESULTS_DIFFER = 0x20000005,
};
