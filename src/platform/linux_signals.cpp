#include "linux_signals.h"

#include "console.h"
#include "linux_syscall.h"
#include "platform.h"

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

static void linux_signal_set(long signal, void (*handler)(int), u64 mask) {
    LinuxSignalAction action = {};
    action.handler = handler;
    action.flags = LINUX_SA_RESTORER;
    action.restorer = linux_signal_restore;
    action.mask = mask;
    sys_rt_sigaction(signal, &action, 0);
}

// ---- the files to discard --------------------------------------------------------

enum LinuxDiscardState : u32 {
    DISCARD_NONE,
    DISCARD_NAMED,
    // A stop or a fatal error has taken the name and is ending the process.
    DISCARD_TAKEN,
};

// A slot for each file; the first thread alone names and lets go of them.
static const char *linux_discard_names[PLATFORM_DISCARD_CAPACITY];
static PlatformHandle linux_discard_files[PLATFORM_DISCARD_CAPACITY];
static u32 linux_discard_states[PLATFORM_DISCARD_CAPACITY];

// The process ends from the thread that took the names; nothing else may go on
// meanwhile, neither a second removal nor the rename that it would undo.
[[noreturn]] static void linux_discard_wait() {
    u32 word = 0;
    for (;;) sys_futex_wait(&word, 0);
}

// One exchange for each slot, so that one thread alone reads its
// DISCARD_NAMED, and a second taker finds the first slot taken and waits. A load
// and then a store would leave a window between them: a stop on one thread
// and a fatal error or a second stop on another (the stop signals are masked
// only on the thread that runs the handler) could both read DISCARD_NAMED
// before either wrote DISCARD_TAKEN. Both would then remove the file and go on
// to end the process, each its own way, neither waiting: the fatal message of
// one, say, and the other's signal as the exit status. Against the clearing
// exchange in platform_file_discard_on_exit, a load could read DISCARD_NAMED
// just before the clear and remove the file just after it had returned, under
// the rename that the caller then makes. With the exchange, whichever comes
// second sees the other's state: the clear waits for a stop that took the
// name, and a stop after the clear removes nothing. The Linux file tests run
// two takes at once many times over.
void linux_discard_take() {
    for (u32 slot = 0; slot < PLATFORM_DISCARD_CAPACITY; slot += 1) {
        u32 state = __atomic_exchange_n(&linux_discard_states[slot], DISCARD_TAKEN, __ATOMIC_ACQ_REL);
        if (state == DISCARD_TAKEN) linux_discard_wait();
        if (state == DISCARD_NAMED) sys_unlink(linux_discard_names[slot]);
    }
}

// ---- stops from outside -----------------------------------------------------------

static const long DISCARD_STOP_SIGNALS[] = {LINUX_SIGINT, LINUX_SIGTERM, LINUX_SIGHUP};

static u64 linux_stop_mask() {
    u64 mask = 0;
    for (long signal : DISCARD_STOP_SIGNALS) mask |= linux_signal_bit(signal);
    return mask;
}

// Removes the file, then ends the process as the signal does by default: with
// the default action restored, the signal is sent again and let through.
static void linux_signal_stop(int signal) {
    linux_discard_take();
    linux_signal_set(signal, (void (*)(int))LINUX_SIG_DFL, 0);
    sys_kill(sys_getpid(), signal);
    u64 bit = linux_signal_bit(signal);
    sys_rt_sigprocmask(LINUX_SIG_UNBLOCK, &bit, 0);
    for (;;) sys_exit_group(128 + signal);
}

// Only while there is a file to remove, and for a signal that the process was
// started with ignored (nohup, a background job) not at all: that stays ignored.
static void linux_stop_signals_init() {
    for (long signal : DISCARD_STOP_SIGNALS) {
        LinuxSignalAction current = {};
        if (linux_syscall_failed(sys_rt_sigaction(signal, 0, &current))) continue;
        if (current.handler == (void (*)(int))LINUX_SIG_IGN) continue;
        // One stop at a time on a thread; another thread that takes a second
        // waits in linux_discard_take.
        linux_signal_set(signal, linux_signal_stop, linux_stop_mask());
    }
}

void platform_file_discard_on_exit(PlatformHandle file, const char *name) {
    static bool stops_answered;
    if (!name) {
        for (u32 slot = 0; slot < PLATFORM_DISCARD_CAPACITY; slot += 1) {
            if (linux_discard_files[slot] != file) continue;
            u32 state = __atomic_exchange_n(&linux_discard_states[slot], DISCARD_NONE, __ATOMIC_ACQ_REL);
            if (state == DISCARD_TAKEN) linux_discard_wait();
            if (state == DISCARD_NAMED) linux_discard_files[slot] = PLATFORM_INVALID_HANDLE;
        }
        return;
    }
    u32 slot = 0;
    while (slot + 1 < PLATFORM_DISCARD_CAPACITY &&
           __atomic_load_n(&linux_discard_states[slot], __ATOMIC_ACQUIRE) != DISCARD_NONE) {
        slot += 1;
    }
    linux_discard_names[slot] = name;
    linux_discard_files[slot] = file;
    __atomic_store_n(&linux_discard_states[slot], DISCARD_NAMED, __ATOMIC_RELEASE);
    if (!stops_answered) {
        stops_answered = true;
        linux_stop_signals_init();
    }
}

// ---- at start ---------------------------------------------------------------------

// The page is gone and the scan cannot go on; the message comes from whichever
// thread touched it.
static void linux_signal_bus(int) { fatal_file_error(fatal_viewed_file, LINUX_EIO); }

void linux_signals_init() {
    linux_signal_set(LINUX_SIGPIPE, (void (*)(int))LINUX_SIG_IGN, 0);
    linux_signal_set(LINUX_SIGXFSZ, (void (*)(int))LINUX_SIG_IGN, 0);
    linux_signal_set(LINUX_SIGBUS, linux_signal_bus, 0);
    // A fault in a page while SIGBUS is blocked would kill the process by the
    // default action, with no message; a mask inherited from the parent must
    // not decide that.
    u64 bus = linux_signal_bit(LINUX_SIGBUS);
    sys_rt_sigprocmask(LINUX_SIG_UNBLOCK, &bus, 0);
}
