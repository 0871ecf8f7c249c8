// Attempt 02: the same result line as Attempt 01, byte for byte, from one thread
// as fast as it can read. The file is read in order, and each station's
// readings are added in that order as Attempt 01 adds them, so even the mean's
// last bit agrees. Lines are looked up in a table of its own (station_index.h)
// by the scan kernel for this processor (scan_kernel.h).
#pragma once

#include "../shared/attempt_frame.h"

void attempt_02(Arena *arena, AttemptTimings *timings, u32 silent);

extern const AttemptWork attempt_02_work;
