// Attempt 02: the same result line as Attempt 01, byte for byte, from one thread
// as fast as it can read. It is the in-order scan (scan_kernel.h) over the whole
// file: each station's readings are added in file order as Attempt 01 adds
// them, so even the mean's last bit agrees.
#pragma once

#include "../frame/attempt_frame.h"

extern const AttemptWork attempt_02_work;
