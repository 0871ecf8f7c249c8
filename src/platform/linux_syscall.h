// The Linux kernel as the backend sees it, in two levels: the raw system call
// of x86-64, written once, and a typed sys_* function for each call the tool
// makes, which returns what the kernel returns: a result, or in -4095..-1 the
// negated error number. Every number the backend passes to or reads from the
// kernel is named here, and no other file makes a system call or names one.
#pragma once

#include "base_types.h"

// ---- the raw call (x86-64) -----------------------------------------------------

// The call number in rax; arguments in rdi, rsi, rdx, r10, r8, r9; the result in
// rax. The kernel clobbers rcx (the return address) and r11 (the flags).

static inline long linux_syscall0(long number) {
    long result;
    __asm__ volatile("syscall" : "=a"(result) : "a"(number) : "rcx", "r11", "memory");
    return result;
}

static inline long linux_syscall1(long number, long a) {
    long result;
    __asm__ volatile("syscall" : "=a"(result) : "a"(number), "D"(a) : "rcx", "r11", "memory");
    return result;
}

static inline long linux_syscall2(long number, long a, long b) {
    long result;
    __asm__ volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b) : "rcx", "r11", "memory");
    return result;
}

static inline long linux_syscall3(long number, long a, long b, long c) {
    long result;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c)
                     : "rcx", "r11", "memory");
    return result;
}

static inline long linux_syscall4(long number, long a, long b, long c, long d) {
    long result;
    register long r10 __asm__("r10") = d;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                     : "rcx", "r11", "memory");
    return result;
}

static inline long linux_syscall6(long number, long a, long b, long c, long d, long e, long f) {
    long result;
    register long r10 __asm__("r10") = d;
    register long r8 __asm__("r8") = e;
    register long r9 __asm__("r9") = f;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
                     : "rcx", "r11", "memory");
    return result;
}

static inline bool linux_syscall_failed(long result) { return result < 0 && result >= -4095; }

// ---- call numbers (x86-64) -------------------------------------------------------

enum LinuxSyscall : long {
    LINUX_SYS_WRITE = 1,
    LINUX_SYS_CLOSE = 3,
    LINUX_SYS_FSTAT = 5,
    LINUX_SYS_MMAP = 9,
    LINUX_SYS_MPROTECT = 10,
    LINUX_SYS_MUNMAP = 11,
    LINUX_SYS_RT_SIGACTION = 13,
    LINUX_SYS_RT_SIGPROCMASK = 14,
    LINUX_SYS_RT_SIGRETURN = 15,
    LINUX_SYS_PREAD64 = 17,
    LINUX_SYS_MINCORE = 27,
    LINUX_SYS_MADVISE = 28,
    LINUX_SYS_GETPID = 39,
    LINUX_SYS_CLONE = 56,
    LINUX_SYS_EXIT = 60,
    LINUX_SYS_KILL = 62,
    LINUX_SYS_FCNTL = 72,
    LINUX_SYS_FLOCK = 73,
    LINUX_SYS_FTRUNCATE = 77,
    LINUX_SYS_RENAME = 82,
    LINUX_SYS_UNLINK = 87,
    LINUX_SYS_GETEUID = 107,
    LINUX_SYS_ARCH_PRCTL = 158,
    LINUX_SYS_FUTEX = 202,
    LINUX_SYS_FADVISE64 = 221,
    LINUX_SYS_SCHED_GETAFFINITY = 204,
    LINUX_SYS_CLOCK_GETTIME = 228,
    LINUX_SYS_EXIT_GROUP = 231,
    LINUX_SYS_OPENAT = 257,
    LINUX_SYS_NEWFSTATAT = 262,
    LINUX_SYS_READLINKAT = 267,
    LINUX_SYS_FACCESSAT2 = 439,
};

// ---- the kernel's constants --------------------------------------------------------

enum : long {
    // Error numbers the backend reports itself.
    LINUX_EIO = 5,
    LINUX_ENOENT = 2,
    LINUX_ENODEV = 19,
    LINUX_EISDIR = 21,
    LINUX_ENAMETOOLONG = 36,
    LINUX_ELOOP = 40,

    // Files.
    LINUX_AT_FDCWD = -100,
    LINUX_O_RDONLY = 0,
    LINUX_O_WRONLY = 1,
    LINUX_O_CREAT = 0100,
    LINUX_O_NONBLOCK = 04000,
    LINUX_O_CLOEXEC = 02000000,
    LINUX_F_GETFD = 1,
    LINUX_LOCK_SH = 1,
    LINUX_LOCK_EX = 2,
    LINUX_LOCK_NB = 4,
    LINUX_S_IFMT = 0170000,
    LINUX_S_IFDIR = 0040000,
    LINUX_S_IFREG = 0100000,
    LINUX_W_OK = 2,
    LINUX_AT_EACCESS = 0x200,
    LINUX_AT_EMPTY_PATH = 0x1000,

    // Memory.
    LINUX_PROT_NONE = 0,
    LINUX_PROT_READ = 1,
    LINUX_PROT_WRITE = 2,
    LINUX_MAP_PRIVATE = 0x02,
    LINUX_MAP_ANONYMOUS = 0x20,
    LINUX_MAP_STACK = 0x20000,
    LINUX_MADV_RANDOM = 1,
    LINUX_MADV_DONTNEED = 4,

    // The page cache: advice on a file's pages, and what /proc/self/pagemap
    // and /proc/kpageflags hold for a page (one 64-bit word each).
    LINUX_POSIX_FADV_RANDOM = 1,
    LINUX_POSIX_FADV_SEQUENTIAL = 2,
    LINUX_POSIX_FADV_DONTNEED = 4,
    LINUX_PAGEMAP_PRESENT = 1l << 63,
    LINUX_PAGEMAP_FRAME_MASK = (1l << 55) - 1,
    LINUX_KPF_COMPOUND_HEAD = 1l << 15,
    LINUX_KPF_COMPOUND_TAIL = 1l << 16,

    // Signals.
    LINUX_SIGHUP = 1,
    LINUX_SIGINT = 2,
    LINUX_SIGBUS = 7,
    LINUX_SIGPIPE = 13,
    LINUX_SIGTERM = 15,
    LINUX_SIGXFSZ = 25,
    LINUX_SIG_DFL = 0,
    LINUX_SIG_IGN = 1,
    LINUX_SIG_BLOCK = 0,
    LINUX_SIG_UNBLOCK = 1,
    LINUX_SA_RESTORER = 0x04000000,

    // Time.
    LINUX_CLOCK_REALTIME = 0,
    LINUX_CLOCK_MONOTONIC = 1,

    // Threads.
    LINUX_ARCH_SET_FS = 0x1002,
    LINUX_FUTEX_WAIT = 0,
    LINUX_FUTEX_WAKE = 1,
    // The word is this process's own: the kernel need not look for it in
    // memory shared with others.
    LINUX_FUTEX_PRIVATE_FLAG = 128,
    // A thread of this process: one address space, file table, working folder
    // and signal handlers, its own thread pointer, its id stored for the parent
    // at once and cleared with a futex wake-up by the kernel when it ends. No
    // signal to anyone at its end.
    LINUX_CLONE_THREAD_FLAGS = 0x100        // CLONE_VM
                               | 0x200      // CLONE_FS
                               | 0x400      // CLONE_FILES
                               | 0x800      // CLONE_SIGHAND
                               | 0x10000    // CLONE_THREAD
                               | 0x40000    // CLONE_SYSVSEM
                               | 0x80000    // CLONE_SETTLS
                               | 0x100000   // CLONE_PARENT_SETTID
                               | 0x200000,  // CLONE_CHILD_CLEARTID

    // The auxiliary vector and the program headers.
    LINUX_AT_NULL = 0,
    LINUX_AT_PHDR = 3,
    LINUX_AT_PHNUM = 5,
    LINUX_AT_PAGESZ = 6,
    LINUX_PT_PHDR = 6,
    LINUX_PT_TLS = 7,
};

// ---- the kernel's records --------------------------------------------------------------

// struct stat of x86-64.
struct LinuxStat {
    u64 device;
    u64 inode;
    u64 link_count;
    u32 mode;
    u32 user;
    u32 group;
    u32 padding;
    u64 special_device;
    s64 size;
    s64 block_size;
    s64 blocks;
    u64 times[6];
    s64 reserved[3];
};

static_assert(sizeof(LinuxStat) == 144, "struct stat of x86-64");

// The kernel's struct sigaction on x86-64, with its 64-bit signal set.
struct LinuxSignalAction {
    void (*handler)(int);
    u64 flags;
    void (*restorer)();
    u64 mask;
};

struct LinuxTimespec {
    u64 seconds;
    u64 nanoseconds;
};

// The bit of a signal in a signal set.
static inline u64 linux_signal_bit(long signal) { return 1ull << (signal - 1); }

// ---- typed calls ----------------------------------------------------------------------

static inline long sys_write(long file, const void *bytes, u64 count) {
    return linux_syscall3(LINUX_SYS_WRITE, file, (long)bytes, (long)count);
}

static inline long sys_pread64(long file, void *bytes, u64 count, u64 offset) {
    return linux_syscall4(LINUX_SYS_PREAD64, file, (long)bytes, (long)count, (long)offset);
}

static inline long sys_openat(long folder, const char *name, long flags, u32 mode) {
    return linux_syscall4(LINUX_SYS_OPENAT, folder, (long)name, flags, (long)mode);
}

static inline long sys_close(long file) { return linux_syscall1(LINUX_SYS_CLOSE, file); }

static inline long sys_fstat(long file, LinuxStat *status) {
    return linux_syscall2(LINUX_SYS_FSTAT, file, (long)status);
}

static inline long sys_newfstatat(long folder, const char *name, LinuxStat *status, long flags) {
    return linux_syscall4(LINUX_SYS_NEWFSTATAT, folder, (long)name, (long)status, flags);
}

// The target of a symbolic link, without a NUL; EINVAL for a file that is no link.
static inline long sys_readlinkat(long folder, const char *name, char *target, u64 capacity) {
    return linux_syscall4(LINUX_SYS_READLINKAT, folder, (long)name, (long)target, (long)capacity);
}

static inline long sys_fcntl(long file, long command, long argument) {
    return linux_syscall3(LINUX_SYS_FCNTL, file, command, argument);
}

static inline long sys_flock(long file, long operation) { return linux_syscall2(LINUX_SYS_FLOCK, file, operation); }

static inline long sys_ftruncate(long file, u64 size) {
    return linux_syscall2(LINUX_SYS_FTRUNCATE, file, (long)size);
}

static inline long sys_rename(const char *from, const char *to) {
    return linux_syscall2(LINUX_SYS_RENAME, (long)from, (long)to);
}

static inline long sys_unlink(const char *name) { return linux_syscall1(LINUX_SYS_UNLINK, (long)name); }

static inline long sys_mmap(void *address, u64 size, long protection, long flags, long file, u64 offset) {
    return linux_syscall6(LINUX_SYS_MMAP, (long)address, (long)size, protection, flags, file, (long)offset);
}

static inline long sys_mprotect(void *address, u64 size, long protection) {
    return linux_syscall3(LINUX_SYS_MPROTECT, (long)address, (long)size, protection);
}

static inline long sys_munmap(const void *address, u64 size) {
    return linux_syscall2(LINUX_SYS_MUNMAP, (long)address, (long)size);
}

// One byte per page of the range, its lowest bit set for a page in memory.
static inline long sys_mincore(const void *address, u64 size, u8 *pages) {
    return linux_syscall3(LINUX_SYS_MINCORE, (long)address, (long)size, (long)pages);
}

static inline long sys_geteuid() { return linux_syscall0(LINUX_SYS_GETEUID); }

static inline long sys_faccessat2(long folder, const char *name, long mode, long flags) {
    return linux_syscall4(LINUX_SYS_FACCESSAT2, folder, (long)name, mode, flags);
}

static inline long sys_madvise(const void *address, u64 size, long advice) {
    return linux_syscall3(LINUX_SYS_MADVISE, (long)address, (long)size, advice);
}

// Advice on the file's bytes [offset, offset + size); a size of 0 runs to the
// file's end. Readahead advice holds for reads through this open file alone.
static inline long sys_fadvise64(long file, u64 offset, u64 size, long advice) {
    return linux_syscall4(LINUX_SYS_FADVISE64, file, (long)offset, (long)size, advice);
}

static inline long sys_rt_sigaction(long signal, const LinuxSignalAction *action, LinuxSignalAction *previous) {
    return linux_syscall4(LINUX_SYS_RT_SIGACTION, signal, (long)action, (long)previous, (long)sizeof(u64));
}

static inline long sys_rt_sigprocmask(long how, const u64 *set, u64 *previous) {
    return linux_syscall4(LINUX_SYS_RT_SIGPROCMASK, how, (long)set, (long)previous, (long)sizeof(u64));
}

static inline long sys_getpid() { return linux_syscall0(LINUX_SYS_GETPID); }

static inline long sys_kill(long process, long signal) { return linux_syscall2(LINUX_SYS_KILL, process, signal); }

// This thread alone.
static inline long sys_exit(long code) { return linux_syscall1(LINUX_SYS_EXIT, code); }

// Every thread of the process.
static inline long sys_exit_group(long code) { return linux_syscall1(LINUX_SYS_EXIT_GROUP, code); }

static inline long sys_arch_prctl(long code, u64 address) {
    return linux_syscall2(LINUX_SYS_ARCH_PRCTL, code, (long)address);
}

// Sleeps while *word still holds value (no time limit).
static inline long sys_futex_wait(u32 *word, u32 value) {
    return linux_syscall6(LINUX_SYS_FUTEX, (long)word, LINUX_FUTEX_WAIT, (long)value, 0, 0, 0);
}

// As sys_futex_wait, and sys_futex_wake_private wakes up to count sleepers,
// on a word of this process alone.
static inline long sys_futex_wait_private(u32 *word, u32 value) {
    return linux_syscall6(LINUX_SYS_FUTEX, (long)word, LINUX_FUTEX_WAIT | LINUX_FUTEX_PRIVATE_FLAG, (long)value, 0, 0,
                          0);
}

static inline long sys_futex_wake_private(u32 *word, u32 count) {
    return linux_syscall6(LINUX_SYS_FUTEX, (long)word, LINUX_FUTEX_WAKE | LINUX_FUTEX_PRIVATE_FLAG, (long)count, 0, 0,
                          0);
}

static inline long sys_sched_getaffinity(long process, u64 size, void *mask) {
    return linux_syscall3(LINUX_SYS_SCHED_GETAFFINITY, process, (long)size, (long)mask);
}

static inline long sys_clock_gettime(long clock, LinuxTimespec *now) {
    return linux_syscall2(LINUX_SYS_CLOCK_GETTIME, clock, (long)now);
}
