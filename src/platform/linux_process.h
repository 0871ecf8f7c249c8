// What the Linux start-up hands to the platform backend: the argument vector
// (from which the raw command line is put together) and the page size from the
// auxiliary vector. Programs that start through the C library (the tests) fill
// it in themselves.
#pragma once

#include "base_types.h"

struct LinuxProcess {
    u32 argument_count;
    char **arguments;
    u64 page_size;
};

extern LinuxProcess linux_process;
