// Threads kept from one input to the next, for the fuzzer alone: the linker
// sends the attempts' calls of platform_thread_start and platform_thread_join
// here (--wrap in fuzz/CMakeLists.txt), and a started "thread" is a parked
// platform thread that runs the entry and parks again. Starting and joining a
// thread per worker, run and input took a fifth of the fuzzer's time (the
// stack's mapping, clone, and the unmapping that interrupts every processor
// of the process), for inputs that take a fraction of a millisecond. The
// attempts run as before: the same entries, each on a thread of its own with
// a stack of the size asked for, joined before the run ends. The tool and the
// tests start real threads every time.
#include "platform/linux_syscall.h"
#include "platform/platform.h"

// The platform's own functions, by their C++ names, as the linker's --wrap
// renames them; a change of their signatures fails the link here.
extern "C" PlatformHandle __real__Z21platform_thread_startPFvPvES_m(PlatformThreadEntry *entry, void *argument,
                                                                    u64 stack_size);
extern "C" void __real__Z20platform_thread_joinm(PlatformHandle thread);

enum : u32 {
    FUZZ_POOL_CAPACITY = 64,
    // FuzzPoolThread.state
    FUZZ_POOL_IDLE = 0,
    FUZZ_POOL_WORK = 1,
    FUZZ_POOL_DONE = 2,
};

struct alignas(64) FuzzPoolThread {
    u32 state;  // the futex word
    u32 taken;  // started and not yet joined
    PlatformThreadEntry *entry;
    void *argument;
    u64 stack_size;
    PlatformHandle thread;  // 0: not started
};

static FuzzPoolThread fuzz_pool[FUZZ_POOL_CAPACITY];

static void fuzz_pool_wait(u32 *word, u32 value) { sys_futex_wait_private(word, value); }

static void fuzz_pool_wake(u32 *word) { sys_futex_wake_private(word, 1); }

static void fuzz_pool_serve(void *argument) {
    FuzzPoolThread *slot = (FuzzPoolThread *)argument;
    for (;;) {
        u32 state;
        while ((state = __atomic_load_n(&slot->state, __ATOMIC_ACQUIRE)) != FUZZ_POOL_WORK) fuzz_pool_wait(&slot->state, state);
        slot->entry(slot->argument);
        __atomic_store_n(&slot->state, FUZZ_POOL_DONE, __ATOMIC_RELEASE);
        fuzz_pool_wake(&slot->state);
    }
}

static bool fuzz_pool_owns(PlatformHandle handle) {
    return handle >= (PlatformHandle)&fuzz_pool[0] && handle < (PlatformHandle)&fuzz_pool[FUZZ_POOL_CAPACITY];
}

extern "C" PlatformHandle __wrap__Z21platform_thread_startPFvPvES_m(PlatformThreadEntry *entry, void *argument,
                                                                    u64 stack_size) {
    for (u32 i = 0; i < FUZZ_POOL_CAPACITY; i += 1) {
        FuzzPoolThread *slot = &fuzz_pool[i];
        u32 free = 0;
        if (!__atomic_compare_exchange_n(&slot->taken, &free, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) continue;
        // A parked thread of a smaller stack stays for a later call.
        if (slot->thread != 0 && slot->stack_size < stack_size) {
            __atomic_store_n(&slot->taken, 0, __ATOMIC_RELEASE);
            continue;
        }
        if (slot->thread == 0) {
            slot->stack_size = stack_size;
            PlatformHandle thread = __real__Z21platform_thread_startPFvPvES_m(fuzz_pool_serve, slot, stack_size);
            if (thread == PLATFORM_INVALID_HANDLE) {
                __atomic_store_n(&slot->taken, 0, __ATOMIC_RELEASE);
                return PLATFORM_INVALID_HANDLE;
            }
            slot->thread = thread;
        }
        slot->entry = entry;
        slot->argument = argument;
        __atomic_store_n(&slot->state, FUZZ_POOL_WORK, __ATOMIC_RELEASE);
        fuzz_pool_wake(&slot->state);
        return (PlatformHandle)slot;
    }
    // More at once than the pool holds: a thread of the run's own.
    return __real__Z21platform_thread_startPFvPvES_m(entry, argument, stack_size);
}

extern "C" void __wrap__Z20platform_thread_joinm(PlatformHandle handle) {
    if (!fuzz_pool_owns(handle)) {
        __real__Z20platform_thread_joinm(handle);
        return;
    }
    FuzzPoolThread *slot = (FuzzPoolThread *)handle;
    u32 state;
    while ((state = __atomic_load_n(&slot->state, __ATOMIC_ACQUIRE)) != FUZZ_POOL_DONE) fuzz_pool_wait(&slot->state, state);
    __atomic_store_n(&slot->state, FUZZ_POOL_IDLE, __ATOMIC_RELAXED);
    __atomic_store_n(&slot->taken, 0, __ATOMIC_RELEASE);
}
