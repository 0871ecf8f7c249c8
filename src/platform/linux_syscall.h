// Raw Linux x86-64 system calls. The kernel's convention: the call number in rax,
// arguments in rdi, rsi, rdx, r10, r8, r9; the result in rax, where -4095..-1 is a
// negated error number; rcx and r11 are clobbered.
#pragma once

#include "base_types.h"

enum LinuxSyscall : long {
    LINUX_SYS_WRITE = 1,
    LINUX_SYS_OPEN = 2,
    LINUX_SYS_CLOSE = 3,
    LINUX_SYS_FSTAT = 5,
    LINUX_SYS_MMAP = 9,
    LINUX_SYS_MPROTECT = 10,
    LINUX_SYS_MUNMAP = 11,
    LINUX_SYS_RT_SIGACTION = 13,
    LINUX_SYS_RT_SIGPROCMASK = 14,
    LINUX_SYS_RT_SIGRETURN = 15,
    LINUX_SYS_MADVISE = 28,
    LINUX_SYS_CLONE = 56,
    LINUX_SYS_EXIT = 60,
    LINUX_SYS_FCNTL = 72,
    LINUX_SYS_FLOCK = 73,
    LINUX_SYS_FTRUNCATE = 77,
    LINUX_SYS_UNLINK = 87,
    LINUX_SYS_ARCH_PRCTL = 158,
    LINUX_SYS_FUTEX = 202,
    LINUX_SYS_SCHED_GETAFFINITY = 204,
    LINUX_SYS_CLOCK_GETTIME = 228,
    LINUX_SYS_EXIT_GROUP = 231,
};

enum : long {
    LINUX_PROT_NONE = 0,
    LINUX_PROT_READ = 1,
    LINUX_PROT_WRITE = 2,
    LINUX_MAP_PRIVATE = 0x02,
    LINUX_MAP_ANONYMOUS = 0x20,
    LINUX_MAP_STACK = 0x20000,
};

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
