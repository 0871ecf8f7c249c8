// The Linux backend of the platform contract, on raw system calls. The last
// error is the error number of the last failed call, kept here since there is no
// C library errno. Threads: linux_thread.cpp.
#include "linux_command_line.h"
#include "linux_error.h"
#include "linux_process.h"
#include "linux_syscall.h"
#include "platform.h"

LinuxProcess linux_process;

// One per thread, in the thread-local block that every thread gets at start:
// the tool's start-up and platform_thread_start lay it out from the program's
// PT_TLS template (linux_thread.cpp); under a C library (the tests) the library
// does so for the first thread. A worker's failure then never hides or replaces
// the reason another thread is about to report.
static thread_local u32 linux_last_error;

enum : long {
    LINUX_O_RDONLY = 0,
    LINUX_O_WRONLY = 1,
    LINUX_O_CREAT = 0100,
    LINUX_O_CLOEXEC = 02000000,
    LINUX_F_GETFD = 1,
    LINUX_LOCK_SH = 1,
    LINUX_LOCK_EX = 2,
    LINUX_LOCK_NB = 4,
    LINUX_CLOCK_MONOTONIC = 1,
    LINUX_EIO = 5,
    LINUX_EISDIR = 21,
    LINUX_S_IFMT = 0170000,
    LINUX_S_IFDIR = 0040000,
};

bool linux_failed(long result) {
    if (!linux_syscall_failed(result)) return false;
    linux_last_error = (u32)-result;
    return true;
}

// ---- process, console and errors -------------------------------------------

PlatformHandle platform_standard_handle(StandardStream stream) {
    long descriptor = (long)stream;
    // A closed descriptor would be taken by the next file the tool opens, and
    // console text would land in it.
    if (linux_failed(linux_syscall2(LINUX_SYS_FCNTL, descriptor, LINUX_F_GETFD))) {
        return PLATFORM_INVALID_HANDLE;
    }
    return (PlatformHandle)descriptor;
}

// The terminal's character set is the user's setting; bytes pass through as UTF-8.
u32 platform_console_input_utf8() { return 1; }
u32 platform_console_output_utf8() { return 1; }

void platform_console_write(PlatformHandle handle, const void *bytes, u32 count) {
    linux_syscall3(LINUX_SYS_WRITE, (long)handle, (long)bytes, (long)count);
}

u32 platform_last_error() { return linux_last_error; }
void platform_last_error_clear() { linux_last_error = 0; }

void platform_exit(u32 code) {
    // The kernel keeps the low 8 bits of the status; the code is handed over whole.
    for (;;) linux_syscall1(LINUX_SYS_EXIT_GROUP, (long)code);
}

const char *platform_command_line() {
    static char *line;
    if (line) return line;
    u64 page = platform_page_size();
    u64 size = linux_command_line_size(linux_process.argument_count, linux_process.arguments);
    size = (size + page - 1) & ~(page - 1);
    long address = linux_syscall6(LINUX_SYS_MMAP, 0, (long)size, LINUX_PROT_READ | LINUX_PROT_WRITE,
                                  LINUX_MAP_PRIVATE | LINUX_MAP_ANONYMOUS, -1, 0);
    if (linux_failed(address)) return 0;
    linux_command_line_write(linux_process.argument_count, linux_process.arguments, (char *)address);
    line = (char *)address;
    return line;
}

// ---- virtual memory ---------------------------------------------------------

u64 platform_page_size() { return linux_process.page_size; }

void *platform_memory_reserve(u64 size) {
    // No access and no commit charge until platform_memory_commit.
    long address = linux_syscall6(LINUX_SYS_MMAP, 0, (long)size, LINUX_PROT_NONE,
                                  LINUX_MAP_PRIVATE | LINUX_MAP_ANONYMOUS, -1, 0);
    if (linux_failed(address)) return 0;
    return (void *)address;
}

u32 platform_memory_commit(void *address, u64 size) {
    // Making private pages writable charges them against the system's commit
    // limit, so a range the system cannot back is refused here with ENOMEM.
    long result = linux_syscall3(LINUX_SYS_MPROTECT, (long)address, (long)size,
                                 LINUX_PROT_READ | LINUX_PROT_WRITE);
    return linux_failed(result) ? 0 : 1;
}

void platform_memory_release(void *address, u64 size) {
    linux_syscall2(LINUX_SYS_MUNMAP, (long)address, (long)size);
}

// ---- files ------------------------------------------------------------------

PlatformHandle platform_file_create(const char *name) {
    long file = linux_syscall3(LINUX_SYS_OPEN, (long)name, LINUX_O_WRONLY | LINUX_O_CREAT | LINUX_O_CLOEXEC, 0666);
    if (linux_failed(file)) return PLATFORM_INVALID_HANDLE;
    // The exclusive lock comes before the truncation, so that a reader holding
    // the file keeps its contents and the creation fails instead.
    if (linux_failed(linux_syscall2(LINUX_SYS_FLOCK, file, LINUX_LOCK_EX | LINUX_LOCK_NB)) ||
        linux_failed(linux_syscall2(LINUX_SYS_FTRUNCATE, file, 0))) {
        linux_syscall1(LINUX_SYS_CLOSE, file);
        return PLATFORM_INVALID_HANDLE;
    }
    return (PlatformHandle)file;
}

u32 platform_file_write(PlatformHandle file, const void *bytes, u32 count, u32 *written) {
    long result = linux_syscall3(LINUX_SYS_WRITE, (long)file, (long)bytes, (long)count);
    *written = 0;
    if (linux_failed(result)) return 0;
    if (result == 0 && count != 0) {
        linux_last_error = LINUX_EIO;
        return 0;
    }
    *written = (u32)result;
    return 1;
}

u32 platform_file_delete(const char *name) {
    return linux_failed(linux_syscall1(LINUX_SYS_UNLINK, (long)name)) ? 0 : 1;
}

// struct stat of x86-64 Linux, as 18 words: the mode is the low half of word 3,
// the size word 6.
struct LinuxStat {
    u64 words[18];
};

static bool linux_file_stat(long file, LinuxStat *status) {
    return !linux_failed(linux_syscall2(LINUX_SYS_FSTAT, file, (long)status));
}

PlatformHandle platform_file_open_read(const char *name) {
    long file = linux_syscall3(LINUX_SYS_OPEN, (long)name, LINUX_O_RDONLY | LINUX_O_CLOEXEC, 0);
    if (linux_failed(file)) return PLATFORM_INVALID_HANDLE;
    // A directory opens for reading on Linux; refuse it here, as Windows does,
    // rather than with a puzzling error from the mapping.
    LinuxStat status;
    bool refused = !linux_file_stat(file, &status);
    if (!refused && ((u32)status.words[3] & LINUX_S_IFMT) == LINUX_S_IFDIR) {
        linux_last_error = LINUX_EISDIR;
        refused = true;
    }
    // Shared with other readers; refused while generate holds the file.
    if (refused || linux_failed(linux_syscall2(LINUX_SYS_FLOCK, file, LINUX_LOCK_SH | LINUX_LOCK_NB))) {
        linux_syscall1(LINUX_SYS_CLOSE, file);
        return PLATFORM_INVALID_HANDLE;
    }
    return (PlatformHandle)file;
}

u32 platform_file_size(PlatformHandle file, u64 *size) {
    LinuxStat status;
    if (!linux_file_stat((long)file, &status)) return 0;
    *size = status.words[6];
    return 1;
}

// The mapping object of Linux is the mapped range itself, so the handle holds
// its address.
PlatformHandle platform_mapping_create(PlatformHandle file, u64 size) {
    // A file of length zero is refused by mmap itself, with EINVAL.
    long address = linux_syscall6(LINUX_SYS_MMAP, 0, (long)size, LINUX_PROT_READ, LINUX_MAP_PRIVATE, (long)file, 0);
    if (linux_failed(address)) return 0;
    return (PlatformHandle)address;
}

const u8 *platform_mapping_view(PlatformHandle mapping, u64 size) {
    (void)size;
    return (const u8 *)mapping;
}

void platform_mapping_unview(const u8 *view, u64 size) { linux_syscall2(LINUX_SYS_MUNMAP, (long)view, (long)size); }

void platform_mapping_close(PlatformHandle mapping) { (void)mapping; }

enum : long { LINUX_MADV_DONTNEED = 4 };

// The view is a private mapping of the file that nothing writes: a dropped page
// that is read again comes back from the page cache. The result is not needed.
void platform_mapping_drop(const u8 *bytes, u64 size) {
    u64 page = platform_page_size();
    u64 first = ((u64)bytes + page - 1) & ~(page - 1);
    u64 end = ((u64)bytes + size) & ~(page - 1);
    if (end > first) linux_syscall3(LINUX_SYS_MADVISE, (long)first, (long)(end - first), LINUX_MADV_DONTNEED);
}

void platform_file_close(PlatformHandle file) { linux_syscall1(LINUX_SYS_CLOSE, (long)file); }

// ---- performance counter ----------------------------------------------------

struct LinuxTimespec {
    u64 seconds;
    u64 nanoseconds;
};

u64 platform_counter_frequency() { return 1000000000ull; }

u64 platform_counter_now() {
    LinuxTimespec now;
    linux_syscall2(LINUX_SYS_CLOCK_GETTIME, LINUX_CLOCK_MONOTONIC, (long)&now);
    return now.seconds * 1000000000ull + now.nanoseconds;
}

