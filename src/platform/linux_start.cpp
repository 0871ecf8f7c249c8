// Process entry without a C run-time. The kernel leaves argc, the argument
// vector, the environment and the auxiliary vector on the stack; _start clears
// the frame pointer, aligns the stack and hands that address over.
#include "linux_process.h"
#include "linux_signals.h"

extern "C" void program_entry();

enum : u64 {
    LINUX_AT_NULL = 0,
    LINUX_AT_PAGESZ = 6,
};

extern "C" [[noreturn]] void linux_start(u64 *stack) {
    u64 argument_count = stack[0];
    char **arguments = (char **)(stack + 1);
    char **environment = arguments + argument_count + 1;
    while (*environment) environment += 1;
    for (u64 *auxiliary = (u64 *)(environment + 1); auxiliary[0] != LINUX_AT_NULL; auxiliary += 2) {
        if (auxiliary[0] == LINUX_AT_PAGESZ) linux_process.page_size = auxiliary[1];
    }
    linux_process.argument_count = (u32)argument_count;
    linux_process.arguments = arguments;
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
