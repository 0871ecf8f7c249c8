// Start-up for the bench programs, which start through the C library: they hand
// the platform backend what the tool's own start-up would, answer signals as
// the tool does, then bring up the console and the process arena.
#pragma once

#include <sys/auxv.h>

#include "memory/arena.h"
#include "platform/console.h"
#include "platform/linux_process.h"
#include "platform/linux_signals.h"

static inline Arena *bench_process_start(int argc, char **argv) {
    linux_process.page_size = getauxval(AT_PAGESZ);
    linux_process_read_program_headers((const void *)getauxval(AT_PHDR), getauxval(AT_PHNUM));
    linux_process.argument_count = (u32)argc;
    linux_process.arguments = argv;
    // The tool's own signal answers: a failed write is an error to report, not a
    // death by signal that leaves its file behind.
    linux_signals_init();
    console_init();
    return arena_create(0x800000000ull, 8192, 32);
}
