// The Linux backend of the platform contract, on raw system calls. The last
// error is the error number of the last failed call, kept here since there is no
// C library errno. Threads: linux_thread.cpp.
#include "linux_command_line.h"
#include "linux_error.h"
#include "linux_process.h"
#include "linux_signals.h"
#include "linux_syscall.h"
#include "platform.h"

LinuxProcess linux_process;

// One per thread, in the thread-local block that every thread gets at start:
// the tool's start-up and platform_thread_start lay it out from the program's
// PT_TLS template (linux_thread.cpp); under a C library (the tests) the library
// does so for the first thread. A worker's failure then never hides or replaces
// the reason another thread is about to report.
static thread_local u32 linux_last_error;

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
    if (linux_failed(sys_fcntl(descriptor, LINUX_F_GETFD, 0))) {
        return PLATFORM_INVALID_HANDLE;
    }
    return (PlatformHandle)descriptor;
}

// The terminal's character set is the user's setting; bytes pass through as UTF-8.
u32 platform_console_input_utf8() { return 1; }
u32 platform_console_output_utf8() { return 1; }

void platform_console_write(PlatformHandle handle, const void *bytes, u32 count) {
    sys_write((long)handle, bytes, count);
}

u32 platform_last_error() { return linux_last_error; }
void platform_last_error_clear() { linux_last_error = 0; }

// Handlers come only with a file to discard (linux_signals.cpp); until then
// each stop signal's default action ends the process by that signal.
void platform_stop_events_init() {}

void platform_exit(u32 code) {
    linux_discard_take();
    // The kernel keeps the low 8 bits of the status; the code is handed over whole.
    for (;;) sys_exit_group(code);
}

static char *linux_command_line;
static u64 linux_command_line_length;  // without the NUL

const char *platform_command_line() {
    if (linux_command_line) return linux_command_line;
    u64 page = platform_page_size();
    u64 size_needed = linux_command_line_size(linux_process.argument_count, linux_process.arguments);
    u64 size = (size_needed + page - 1) & ~(page - 1);
    long address = sys_mmap(0, size, LINUX_PROT_READ | LINUX_PROT_WRITE, LINUX_MAP_PRIVATE | LINUX_MAP_ANONYMOUS, -1, 0);
    if (linux_failed(address)) return 0;
    linux_command_line_write(linux_process.argument_count, linux_process.arguments, (char *)address);
    linux_command_line_length = size_needed - 1;
    linux_command_line = (char *)address;
    return linux_command_line;
}

u32 platform_command_line_argument(StringSlice token, StringSlice *argument) {
    const char *line = linux_command_line;
    const char *bytes = (const char *)token.bytes;
    // A token of another line, as the tests make, is none of these.
    if (!line || !bytes || bytes < line || bytes + token.count > line + linux_command_line_length) return 0;
    u32 index;
    if (!linux_command_line_argument_index(linux_process.argument_count, linux_process.arguments, (u64)(bytes - line),
                                           token.count, &index)) {
        return 0;
    }
    const char *text = linux_process.arguments[index];
    u32 count = 0;
    while (text[count] != 0) count += 1;
    *argument = slice_make((const u8 *)text, count);
    return 1;
}

// ---- virtual memory ---------------------------------------------------------

u64 platform_page_size() { return linux_process.page_size; }

void *platform_memory_reserve(u64 size) {
    // No access and no commit charge until platform_memory_commit.
    long address = sys_mmap(0, size, LINUX_PROT_NONE, LINUX_MAP_PRIVATE | LINUX_MAP_ANONYMOUS, -1, 0);
    if (linux_failed(address)) return 0;
    return (void *)address;
}

u32 platform_memory_commit(void *address, u64 size) {
    // Making private pages writable charges them against the system's commit
    // limit, so a range the system cannot back is refused here with ENOMEM.
    long result = sys_mprotect(address, size, LINUX_PROT_READ | LINUX_PROT_WRITE);
    return linux_failed(result) ? 0 : 1;
}

void platform_memory_release(void *address, u64 size) {
    sys_munmap(address, size);
}

// ---- files ------------------------------------------------------------------

// Why a file that the tool reads or replaces is refused: 0 for a regular file.
// A directory opens for reading on Linux and a FIFO waits for a writer; refused
// here, as Windows refuses both, rather than with a puzzling error from the
// mapping or a wait without end. ENODEV is the kernel's own answer to a mapping
// of anything but a regular file.
static u32 linux_file_refusal(const LinuxStat *status) {
    u32 type = status->mode & LINUX_S_IFMT;
    if (type == LINUX_S_IFREG) return 0;
    return type == LINUX_S_IFDIR ? LINUX_EISDIR : LINUX_ENODEV;
}

static bool linux_file_refused(const LinuxStat *status) {
    u32 refusal = linux_file_refusal(status);
    if (refusal != 0) linux_last_error = refusal;
    return refusal != 0;
}

// Whether the name still leads to the open file.
static bool linux_file_named(long file, const char *name) {
    LinuxStat opened;
    LinuxStat named;
    if (linux_syscall_failed(sys_fstat(file, &opened))) return false;
    if (linux_syscall_failed(sys_newfstatat(LINUX_AT_FDCWD, name, &named, 0))) return false;
    return opened.device == named.device && opened.inode == named.inode;
}

PlatformHandle platform_file_create(const char *name) {
    for (;;) {
        // Not blocking: a FIFO of that name fails at once instead of waiting for
        // a reader. Writes to a regular file do not block either way.
        long file = sys_openat(LINUX_AT_FDCWD, name, LINUX_O_WRONLY | LINUX_O_CREAT | LINUX_O_NONBLOCK | LINUX_O_CLOEXEC,
                               0666);
        if (linux_failed(file)) return PLATFORM_INVALID_HANDLE;
        // The exclusive lock comes before the truncation, so that a holder of the
        // file keeps its contents and the creation fails instead.
        if (linux_failed(sys_flock(file, LINUX_LOCK_EX | LINUX_LOCK_NB))) {
            sys_close(file);
            return PLATFORM_INVALID_HANDLE;
        }
        // A lock won from a writer that has just put its file in place under
        // another name (platform_file_replace) is a lock on that file, which is
        // no longer this name's: emptying it would destroy it. The name is
        // opened again.
        if (!linux_file_named(file, name)) {
            sys_close(file);
            continue;
        }
        if (linux_failed(sys_ftruncate(file, 0))) {
            sys_close(file);
            return PLATFORM_INVALID_HANDLE;
        }
        return (PlatformHandle)file;
    }
}

u32 platform_file_replaceable(const char *name) {
    LinuxStat status;
    long result = sys_newfstatat(LINUX_AT_FDCWD, name, &status, 0);
    if (result == -LINUX_ENOENT) return 1;
    if (linux_failed(result) || linux_file_refused(&status)) return 0;
    // rename(2) needs no permission on the file itself; the file's own writer
    // did, and Windows asks for it too.
    long file = sys_openat(LINUX_AT_FDCWD, name, LINUX_O_WRONLY | LINUX_O_NONBLOCK | LINUX_O_CLOEXEC, 0);
    if (linux_failed(file)) return 0;
    sys_close(file);
    return 1;
}

u32 platform_file_replace(PlatformHandle file, const char *from, const char *to) {
    // Renamed while it is open, so that its lock lasts until it has its new
    // name: a later creator of from that gets the lock finds the name gone
    // (platform_file_create). Closing first would add nothing to what is
    // written, which the kernel holds either way.
    bool failed = linux_failed(sys_rename(from, to));
    // Removed before the close, while the name is still this file's.
    if (failed) sys_unlink(from);
    sys_close((long)file);
    return failed ? 0 : 1;
}

// The kernel's own limit on the links that one lookup follows.
enum : u32 { LINUX_LINK_LIMIT = 40 };

const char *platform_file_final_name(const char *name, char *buffer) {
    const char *current = name;
    char target[PLATFORM_FILE_NAME_CAPACITY];
    for (u32 links = 0;; links += 1) {
        long count = sys_readlinkat(LINUX_AT_FDCWD, current, target, sizeof(target));
        // No link (EINVAL), nothing there (ENOENT), or nothing to be learnt:
        // the file is current's own.
        if (linux_syscall_failed(count)) return current;
        if (links == LINUX_LINK_LIMIT) {
            linux_last_error = LINUX_ELOOP;
            return 0;
        }
        // A relative target lies in the link's folder: current up to its last
        // slash, which stays in place when current is the buffer already.
        u64 folder = 0;
        if (count == 0 || target[0] != '/') {
            for (u64 i = 0; current[i] != 0; i += 1) {
                if (current[i] == '/') folder = i + 1;
            }
        }
        if (folder + (u64)count + 1 > PLATFORM_FILE_NAME_CAPACITY) {
            linux_last_error = LINUX_ENAMETOOLONG;
            return 0;
        }
        if (current != buffer) {
            for (u64 i = 0; i < folder; i += 1) buffer[i] = current[i];
        }
        for (long i = 0; i < count; i += 1) buffer[folder + (u64)i] = target[i];
        buffer[folder + (u64)count] = 0;
        current = buffer;
    }
}

// Where a file of that name would be made: the status of its folder, and the
// name's part after the folder. False when the folder cannot be asked about.
static bool linux_file_place(const char *name, LinuxStat *folder_status, const char **last) {
    u64 slash = 0;
    bool any_slash = false;
    for (u64 i = 0; name[i] != 0; i += 1) {
        if (name[i] == '/') {
            slash = i;
            any_slash = true;
        }
    }
    char folder[PLATFORM_FILE_NAME_CAPACITY];
    u64 count = any_slash ? (slash == 0 ? 1 : slash) : 0;
    if (count + 2 > sizeof(folder)) return false;
    for (u64 i = 0; i < count; i += 1) folder[i] = name[i];
    if (!any_slash) folder[count++] = '.';
    folder[count] = 0;
    *last = any_slash ? name + slash + 1 : name;
    return !linux_syscall_failed(sys_newfstatat(LINUX_AT_FDCWD, folder, folder_status, 0));
}

u32 platform_files_same(const char *first, const char *second) {
    char first_buffer[PLATFORM_FILE_NAME_CAPACITY];
    char second_buffer[PLATFORM_FILE_NAME_CAPACITY];
    const char *first_final = platform_file_final_name(first, first_buffer);
    const char *second_final = platform_file_final_name(second, second_buffer);
    if (!first_final || !second_final) return 0;
    LinuxStat first_status;
    LinuxStat second_status;
    long first_result = sys_newfstatat(LINUX_AT_FDCWD, first_final, &first_status, 0);
    long second_result = sys_newfstatat(LINUX_AT_FDCWD, second_final, &second_status, 0);
    if (first_result == 0 && second_result == 0) {
        return first_status.device == second_status.device && first_status.inode == second_status.inode;
    }
    if (first_result != -LINUX_ENOENT || second_result != -LINUX_ENOENT) return 0;
    const char *first_last;
    const char *second_last;
    if (!linux_file_place(first_final, &first_status, &first_last)) return 0;
    if (!linux_file_place(second_final, &second_status, &second_last)) return 0;
    if (first_status.device != second_status.device || first_status.inode != second_status.inode) return 0;
    // A name that ends in a slash names a folder's content, no file.
    if (*first_last == 0) return 0;
    u64 i = 0;
    while (first_last[i] != 0 && first_last[i] == second_last[i]) i += 1;
    return first_last[i] == second_last[i];
}

u32 platform_file_write(PlatformHandle file, const void *bytes, u32 count, u32 *written) {
    long result = sys_write((long)file, bytes, count);
    *written = 0;
    if (linux_failed(result)) return 0;
    if (result == 0 && count != 0) {
        linux_last_error = LINUX_EIO;
        return 0;
    }
    *written = (u32)result;
    return 1;
}

u32 platform_file_delete(const char *name) { return linux_failed(sys_unlink(name)) ? 0 : 1; }

PlatformHandle platform_file_open_read(const char *name) {
    // Not blocking, so that a FIFO is not waited on. It changes nothing for a
    // regular file, whose reads and mapping never wait for another program.
    long file = sys_openat(LINUX_AT_FDCWD, name, LINUX_O_RDONLY | LINUX_O_NONBLOCK | LINUX_O_CLOEXEC, 0);
    if (linux_failed(file)) return PLATFORM_INVALID_HANDLE;
    LinuxStat status;
    bool refused = linux_failed(sys_fstat(file, &status)) || linux_file_refused(&status);
    // Shared with other readers; refused while a writer made by
    // platform_file_create holds the file.
    if (refused || linux_failed(sys_flock(file, LINUX_LOCK_SH | LINUX_LOCK_NB))) {
        sys_close(file);
        return PLATFORM_INVALID_HANDLE;
    }
    return (PlatformHandle)file;
}

u32 platform_file_read_at(PlatformHandle file, void *bytes, u32 count, u64 offset, u32 *read) {
    long result = sys_pread64((long)file, bytes, count, offset);
    *read = 0;
    if (linux_failed(result)) return 0;
    if (result == 0 && count != 0) {
        linux_last_error = LINUX_EIO;
        return 0;
    }
    *read = (u32)result;
    return 1;
}

u32 platform_file_size(PlatformHandle file, u64 *size) {
    LinuxStat status;
    if (linux_failed(sys_fstat((long)file, &status))) return 0;
    *size = (u64)status.size;
    return 1;
}

// The mapping object of Linux is the mapped range itself, so the handle holds
// its address.
PlatformHandle platform_mapping_create(PlatformHandle file, u64 size) {
    // A file of length zero is refused by mmap itself, with EINVAL.
    long address = sys_mmap(0, size, LINUX_PROT_READ, LINUX_MAP_PRIVATE, (long)file, 0);
    if (linux_failed(address)) return 0;
    return (PlatformHandle)address;
}

const u8 *platform_mapping_view(PlatformHandle mapping, u64 size) {
    (void)size;
    return (const u8 *)mapping;
}

void platform_mapping_unview(const u8 *view, u64 size) { sys_munmap(view, size); }

void platform_mapping_close(PlatformHandle mapping) { (void)mapping; }

// The view is a private mapping of the file that nothing writes: a dropped page
// that is read again comes back from the page cache. The result is not needed.
void platform_mapping_drop(const u8 *bytes, u64 size) {
    u64 page = platform_page_size();
    u64 first = ((u64)bytes + page - 1) & ~(page - 1);
    u64 end = ((u64)bytes + size) & ~(page - 1);
    if (end > first) sys_madvise((const void *)first, end - first, LINUX_MADV_DONTNEED);
}

void platform_file_close(PlatformHandle file) { sys_close((long)file); }

// mincore tells the page cache's pages of a file mapping only to a process
// that could write the file or owns it (or root); to others, only the pages
// mapped in this process, which a fresh mapping has none of.
static bool linux_file_cache_visible(long file) {
    LinuxStat status;
    if (linux_syscall_failed(sys_fstat(file, &status))) return false;
    long user = sys_geteuid();
    if (user == 0 || (u32)user == status.user) return true;
    return sys_faccessat2(file, "", LINUX_W_OK, LINUX_AT_EACCESS | LINUX_AT_EMPTY_PATH) == 0;
}

// mincore over the next pages of a mapping of page_count pages, from page
// first on, at most capacity of them: one byte each, its lowest bit set for a
// cached page. The count, or 0 when mincore fails.
static u64 linux_mincore_batch(long address, u64 page_count, u64 first, u8 *pages, u64 capacity) {
    u64 page = platform_page_size();
    u64 count = page_count - first < capacity ? page_count - first : capacity;
    if (linux_syscall_failed(sys_mincore((const void *)(address + first * page), count * page, pages))) return 0;
    return count;
}

u32 platform_file_cached_bytes(PlatformHandle file, u64 size, u64 *cached) {
    if (size == 0) {
        *cached = 0;
        return 1;
    }
    if (!linux_file_cache_visible((long)file)) return 0;
    // A mapping that nothing touches reads no page in.
    long address = sys_mmap(0, size, LINUX_PROT_READ, LINUX_MAP_PRIVATE, (long)file, 0);
    if (linux_syscall_failed(address)) return 0;
    u64 page = platform_page_size();
    u64 page_count = (size + page - 1) / page;
    u64 resident = 0;
    bool known = true;
    u8 pages[16384];
    for (u64 first = 0, count = 0; first < page_count; first += count) {
        count = linux_mincore_batch(address, page_count, first, pages, sizeof(pages));
        if (count == 0) {
            known = false;
            break;
        }
        for (u64 i = 0; i < count; i += 1) resident += pages[i] & 1;
    }
    sys_munmap((const void *)address, size);
    if (!known) return 0;
    // The last page holds the file's end and no more.
    u64 bytes = resident * page;
    if ((size % page) != 0 && resident == page_count) bytes = size;
    *cached = bytes < size ? bytes : size;
    return 1;
}

// ---- the page cache of a file -------------------------------------------------

u32 platform_file_cache_control() { return 1; }

// DONTNEED starts the writeback of dirty pages and drops the clean ones that
// no process maps; RANDOM turns readahead off for this open file, SEQUENTIAL
// doubles its window.
u32 platform_file_advise(PlatformHandle file, PlatformFileAdvice advice) {
    long linux_advice = LINUX_POSIX_FADV_DONTNEED;
    if (advice == PLATFORM_FILE_READ_AHEAD) linux_advice = LINUX_POSIX_FADV_SEQUENTIAL;
    if (advice == PLATFORM_FILE_READ_EXACT) linux_advice = LINUX_POSIX_FADV_RANDOM;
    return linux_failed(sys_fadvise64((long)file, 0, 0, linux_advice)) ? 0 : 1;
}

static bool linux_read_word(long file, u64 index, u64 *word) {
    return sys_pread64(file, word, sizeof(*word), index * sizeof(*word)) == (long)sizeof(*word);
}

// A sampled page is read through a mapping of the file, with readahead off, so
// that the read maps the cached page and brings in nothing else; its frame
// comes from /proc/self/pagemap and the frame's flags from /proc/kpageflags. A
// page that is the head or a tail of a compound page lies in a large folio.
// Without root the frame reads as 0 and kpageflags cannot be opened.
u32 platform_file_cached_large_pages(PlatformHandle file, u64 size, u64 step, u64 *sampled, u64 *in_large) {
    *sampled = 0;
    *in_large = 0;
    if (size == 0) return 1;
    long pagemap = sys_openat(LINUX_AT_FDCWD, "/proc/self/pagemap", LINUX_O_RDONLY | LINUX_O_CLOEXEC, 0);
    long flags = sys_openat(LINUX_AT_FDCWD, "/proc/kpageflags", LINUX_O_RDONLY | LINUX_O_CLOEXEC, 0);
    bool known = !linux_syscall_failed(pagemap) && !linux_syscall_failed(flags);
    long address = -1;
    if (known) {
        address = sys_mmap(0, size, LINUX_PROT_READ, LINUX_MAP_PRIVATE, (long)file, 0);
        known = !linux_syscall_failed(address);
    }
    if (known) {
        sys_madvise((const void *)address, size, LINUX_MADV_RANDOM);
        u64 page = platform_page_size();
        u64 page_count = (size + page - 1) / page;
        u8 pages[16384];
        for (u64 first = 0, count = 0; first < page_count && known; first += count) {
            count = linux_mincore_batch(address, page_count, first, pages, sizeof(pages));
            if (count == 0) {
                known = false;
                break;
            }
            for (u64 i = (step - first % step) % step; i < count; i += step) {
                if (!(pages[i] & 1)) continue;
                const volatile u8 *byte = (const volatile u8 *)(address + (first + i) * page);
                (void)*byte;
                u64 entry = 0;
                u64 frame_flags = 0;
                if (!linux_read_word(pagemap, (u64)byte / page, &entry)) {
                    known = false;
                    break;
                }
                // Dropped between mincore and the read: not cached any more.
                if (!(entry & (u64)LINUX_PAGEMAP_PRESENT)) continue;
                u64 frame = entry & (u64)LINUX_PAGEMAP_FRAME_MASK;
                if (frame == 0 || !linux_read_word(flags, frame, &frame_flags)) {
                    known = false;
                    break;
                }
                *sampled += 1;
                if (frame_flags & (u64)(LINUX_KPF_COMPOUND_HEAD | LINUX_KPF_COMPOUND_TAIL)) *in_large += 1;
            }
        }
        sys_munmap((const void *)address, size);
    }
    if (!linux_syscall_failed(pagemap)) sys_close(pagemap);
    if (!linux_syscall_failed(flags)) sys_close(flags);
    return known ? 1 : 0;
}

// ---- clocks -----------------------------------------------------------------

void platform_wall_clock(u64 *seconds, u32 *nanoseconds) {
    LinuxTimespec now = {};
    sys_clock_gettime(LINUX_CLOCK_REALTIME, &now);
    *seconds = now.seconds;
    *nanoseconds = (u32)now.nanoseconds;
}

// ---- performance counter ----------------------------------------------------

u64 platform_counter_frequency() { return 1000000000ull; }

u64 platform_counter_now() {
    LinuxTimespec now;
    sys_clock_gettime(LINUX_CLOCK_MONOTONIC, &now);
    return now.seconds * 1000000000ull + now.nanoseconds;
}

