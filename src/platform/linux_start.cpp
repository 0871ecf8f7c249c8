// Process entry without a C run-time. The kernel leaves argc, the argument
// vector, the environment and the auxiliary vector on the stack; _start clears
// the frame pointer, aligns the stack and hands that address over.
#include "linux_process.h"
#include "linux_signals.h"
#include "linux_syscall.h"

extern "C" void program_entry();

extern "C" [[noreturn]] void linux_start(u64 *stack) {
    u64 argument_count = stack[0];
    char **arguments = (char **)(stack + 1);
    char **environment = arguments + argument_count + 1;
    while (*environment) environment += 1;
    const void *program_headers = 0;
    u64 program_header_count = 0;
    for (u64 *auxiliary = (u64 *)(environment + 1); auxiliary[0] != LINUX_AT_NULL; auxiliary += 2) {
        if (auxiliary[0] == LINUX_AT_PAGESZ) linux_process.page_size = auxiliary[1];
        if (auxiliary[0] == LINUX_AT_PHDR) program_headers = (const void *)auxiliary[1];
        if (auxiliary[0] == LINUX_AT_PHNUM) program_header_count = auxiliary[1];
    }
    linux_process.argument_count = (u32)argument_count;
    linux_process.arguments = arguments;
    linux_process_read_program_headers(program_headers, program_header_count);
    // Thread-local data, the last error among it, needs its block before
    // anything can fail; without one there is no console yet to say so.
    u32 error = linux_thread_main_setup();
    if (error != 0) {
        for (;;) sys_exit_group(error);
    }
    // Before anything runs, so that no write and no mapped page meets the
    // default actions.
    linux_signals_init();
    program_entry();
    __builtin_unreachable();
}

__asm__(
    ".text\n"
    ".global _start\n"
    ".type _start, @function\n"
    "_start:\n"
    "    xor %ebp, %ebp\n"
    "    mov %rsp, %rdi\n"
    "    and $-16, %rsp\n"
    "    call linux_start\n"
    "    hlt\n");
