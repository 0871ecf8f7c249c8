#include "linux_signals.h"

#include "console.h"
#include "linux_syscall.h"

enum : long {
    LINUX_SIGBUS = 7,
    LINUX_SIGPIPE = 13,
    LINUX_SIG_IGN = 1,
    LINUX_SIG_UNBLOCK = 1,
    LINUX_SA_RESTORER = 0x04000000,
    LINUX_EIO = 5,
};

// The kernel's struct sigaction on x86-64, with its 64-bit signal set.
struct LinuxSignalAction {
    void (*handler)(int);
    u64 flags;
    void (*restorer)();
    u64 mask;
};

// The x86-64 kernel delivers no handled signal without a restorer: the
// handler's return lands here, and rt_sigreturn puts the interrupted state back.
extern "C" void linux_signal_restore();
__asm__(
    ".text\n"
    ".global linux_signal_restore\n"
    ".type linux_signal_restore, @function\n"
    "linux_signal_restore:\n"
    "    mov $15, %eax\n"
    "    syscall\n"
    "    hlt\n");

static_assert(LINUX_SYS_RT_SIGRETURN == 15, "the restorer's call number");

// The page is gone and the scan cannot go on; the message comes from whichever
// thread touched it.
static void linux_signal_bus(int) { fatal_error(LINUX_EIO); }

static void linux_signal_set(long signal, void (*handler)(int)) {
    LinuxSignalAction action = {};
    action.handler = handler;
    action.flags = LINUX_SA_RESTORER;
    action.restorer = linux_signal_restore;
    linux_syscall4(LINUX_SYS_RT_SIGACTION, signal, (long)&action, 0, (long)sizeof(action.mask));
}

void linux_signals_init() {
    linux_signal_set(LINUX_SIGPIPE, (void (*)(int))LINUX_SIG_IGN);
    linux_signal_set(LINUX_SIGBUS, linux_signal_bus);
    // A fault in a page while SIGBUS is blocked would kill the process by the
    // default action, with no message; a mask inherited from the parent must
    // not decide that.
    u64 bus = 1ull << (LINUX_SIGBUS - 1);
    linux_syscall4(LINUX_SYS_RT_SIGPROCMASK, LINUX_SIG_UNBLOCK, (long)&bus, 0, (long)sizeof(bus));
}
