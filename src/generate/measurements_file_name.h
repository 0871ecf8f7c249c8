// The one file that generate writes and the attempts read, resolved against the
// working directory.
#pragma once

#include "../platform/string_slice.h"

// "measurements.txt"; its bytes are followed by a NUL, so the pointer is also a
// file name for the system.
extern const StringSlice measurements_file_name;
