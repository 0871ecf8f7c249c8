// What the Linux start-up hands to the platform backend: the argument vector
// (from which the raw command line is put together), the page size from the
// auxiliary vector, and the program's thread-local template from its program
// headers. Programs that start through the C library (the tests) fill it in
// themselves.
#pragma once

#include "base_types.h"

struct LinuxProcess {
    u32 argument_count;
    char **arguments;
    u64 page_size;
    // The PT_TLS segment: every thread's thread-local block starts as a copy of
    // its image_size bytes followed by zeros up to size. Size 0: no such block.
    const u8 *tls_image;
    u64 tls_image_size;
    u64 tls_size;
    u64 tls_alignment;
};

extern LinuxProcess linux_process;

// Finds the thread-local template among the program headers that the auxiliary
// vector names (AT_PHDR, AT_PHNUM).
void linux_process_read_program_headers(const void *headers, u64 count);

// Gives the calling thread, the process's first, its thread-local block and
// thread pointer. Only the tool's own start-up calls it: under a C library the
// library has done it. Returns 0, or the error number when there is no memory
// for the block.
u32 linux_thread_main_setup();
