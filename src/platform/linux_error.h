// The Linux backend's last error: the error number of the calling thread's last
// failed system call, kept by the backend since there is no C library errno.
#pragma once

#include "base_types.h"

// Keeps the error number of a failed call; true when the call failed.
bool linux_failed(long result);
