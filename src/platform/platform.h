// The operating-system contract. Everything above this header is written once;
// each backend (platform_linux.cpp, platform_windows.cpp) implements it with the
// system's own calls, and the build picks one. Failing operations leave their
// reason for platform_last_error, the system's own error code, which is kept
// for each thread apart.
#pragma once

#include "base_types.h"
#include "string_slice.h"

// A system handle: a Windows HANDLE, or a Linux file descriptor, widened.
typedef u64 PlatformHandle;

#define PLATFORM_INVALID_HANDLE (~(PlatformHandle)0)

enum StandardStream {
    STANDARD_INPUT,
    STANDARD_OUTPUT,
    STANDARD_ERROR,
};

// ---- process, console and errors -------------------------------------------

// The handle of a standard stream, or PLATFORM_INVALID_HANDLE when it cannot be had.
PlatformHandle platform_standard_handle(StandardStream stream);

// Console text read and shown as UTF-8; nonzero on success. A process without
// a console has nothing to set and succeeds.
u32 platform_console_input_utf8();
u32 platform_console_output_utf8();

// Writes the bytes as console text; the outcome is not reported.
void platform_console_write(PlatformHandle handle, const void *bytes, u32 count);

// The calling thread's last error; other threads' failures do not change it.
u32 platform_last_error();
void platform_last_error_clear();

// The system's text for an error code, or the empty slice when it has none.
StringSlice platform_error_text(u32 code);

// Ends the process with the code, removing first the file that
// platform_file_discard_on_exit has named, if any.
[[noreturn]] void platform_exit(u32 code);

// From now on a stop from outside ends the process with a code that no
// finished command has. Windows: every console control event (Ctrl+C, Ctrl+Break,
// the console closed) ends it with STATUS_CONTROL_C_EXIT (0xC000013A), as
// Windows' own handler does and Wine's does not. Linux: nothing to do, the
// signals' own actions end it by the signal.
void platform_stop_events_init();

// The raw command line, program name first, NUL-terminated, alive until exit;
// null when the system cannot provide it, with the reason for platform_last_error.
const char *platform_command_line();

// The argument that a token of platform_command_line stands for, as the system
// handed it over, NUL-terminated and alive until exit, when the system keeps
// the arguments apart (Linux: its argument vector, from which the line is
// made); 0 when it does not (Windows: the line is all there is).
u32 platform_command_line_argument(StringSlice token, StringSlice *argument);

// ---- virtual memory ---------------------------------------------------------

// A power of two, as the system reports it.
u64 platform_page_size();

// Address space without access or backing; null on failure.
void *platform_memory_reserve(u64 size);

// Makes a page-aligned range of a reservation readable and writable, zero-filled
// the first time; nonzero on success.
u32 platform_memory_commit(void *address, u64 size);

// Gives back a whole reservation made by platform_memory_reserve.
void platform_memory_release(void *address, u64 size);

// ---- files ------------------------------------------------------------------

// Creates the file for writing, replacing and emptying an existing one, and keeps
// other openers out while it is open. PLATFORM_INVALID_HANDLE on failure.
PlatformHandle platform_file_create(const char *name);

// Whether a file made by platform_file_create may take the place of the named
// one (platform_file_replace): nonzero when nothing has that name, or when it is
// a regular file that could be opened for writing now. Otherwise 0, with the
// reason: a folder, a file of another kind (a FIFO, a device), no permission,
// another program holding it.
u32 platform_file_replaceable(const char *name);

// Puts the file, made by platform_file_create under the name from and written
// whole, in the place of the file named to, in one step: to names the old file
// or this one, never a part of either. The file is closed afterwards. Nonzero on
// success; on failure the file is removed and closed, and the reason kept.
u32 platform_file_replace(PlatformHandle file, const char *from, const char *to);

// The files that may be named for removal at once: the benchmark's two exports.
enum : u32 { PLATFORM_DISCARD_CAPACITY = 2 };

// Until it is called again with the same file and a null name, the file, made
// by platform_file_create under that name, is removed whenever the process ends
// before that: through platform_exit (a fatal error), or when it is stopped from
// outside, after which it ends as the stop would have ended it (Linux: SIGINT,
// SIGTERM and SIGHUP, each unless it was ignored when the process started;
// Windows: the console's control events, once platform_stop_events_init has
// been called). At most PLATFORM_DISCARD_CAPACITY files at a time, named and
// let go by the process's first thread. The name must stay valid.
void platform_file_discard_on_exit(PlatformHandle file, const char *name);

// The longest file name, with its NUL, that platform_file_final_name writes.
enum : u32 { PLATFORM_FILE_NAME_CAPACITY = 4096 };

// The name of the file that the named one stands for through symbolic links,
// so that a file made beside it and renamed over it replaces that file rather
// than the link: name itself when it is no link, or when asking fails (the
// operation that follows then meets the reason); otherwise the last link's
// target, written into buffer (PLATFORM_FILE_NAME_CAPACITY bytes), a relative
// target taken from the folder of the link that holds it. A target that does
// not exist is the final name. Null when the links do not end, or the name
// does not fit, with the reason.
const char *platform_file_final_name(const char *name, char *buffer);

// Whether the two names stand for one file: the same file by its identity
// (Linux: device and inode; Windows: volume serial number and file index)
// however it is named, through symbolic links, hard links or another spelling
// of its path; or, where neither file exists, the same name in the same folder,
// where they would be made as one. Nothing that cannot be asked about is the
// same. The files are not opened for reading or writing, so nothing that holds
// them is disturbed.
u32 platform_files_same(const char *first, const char *second);

// Writes the bytes; nonzero on success with the count actually written stored,
// at least one byte of a count above zero. A write that takes no byte is a
// failure, so that a caller that goes on after short writes cannot spin forever.
u32 platform_file_write(PlatformHandle file, const void *bytes, u32 count, u32 *written);

// Removes the file by name; it must not be open. Nonzero on success.
u32 platform_file_delete(const char *name);

// Opens an existing regular file for reading, shared with other readers, and
// without waiting on a FIFO. PLATFORM_INVALID_HANDLE on failure; a folder or a
// file of another kind is refused, with the reason.
PlatformHandle platform_file_open_read(const char *name);

// The file's size in bytes; nonzero on success.
u32 platform_file_size(PlatformHandle file, u64 *size);

// Reads up to count bytes at the byte offset into the file, without moving or
// minding any file position, so that threads may read one file at once; nonzero
// on success with the count actually read stored, at least one byte of a count
// above zero. A read that finds no byte at the offset (at or past the file's
// end) is a failure: Linux reports EIO, as for a lost page of a mapping, and
// Windows ERROR_HANDLE_EOF. On Windows the system takes the reads of one
// handle opened for synchronous use one at a time.
u32 platform_file_read_at(PlatformHandle file, void *bytes, u32 count, u64 offset, u32 *read);

// A read-only mapping of the whole file; 0 or PLATFORM_INVALID_HANDLE on
// failure. A file of length zero is refused.
PlatformHandle platform_mapping_create(PlatformHandle file, u64 size);

// A read-only view of the first size bytes of a mapping; null on failure.
const u8 *platform_mapping_view(PlatformHandle mapping, u64 size);

void platform_mapping_unview(const u8 *view, u64 size);
void platform_mapping_close(PlatformHandle mapping);

// Advice on the whole pages within [bytes, bytes + size) of a view of a file,
// which may be ignored and never fails: they have been read, so what maps them
// may go now, and the unmapping at the end has less left to do. Their bytes
// stay readable, at the price of a page fault.
void platform_mapping_drop(const u8 *bytes, u64 size);
void platform_file_close(PlatformHandle file);

// How many of the first size bytes of the open file the system's page cache
// holds now, counted by whole pages, no page read in by asking. 1 when the
// system tells; 0 when it does not: Windows has no call that tells it for a
// file, and Linux tells it only to the file's owner, to a process that may
// write the file, and to root (for anyone else it shows only the pages that
// the process itself has mapped); or when the asking fails.
u32 platform_file_cached_bytes(PlatformHandle file, u64 size, u64 *cached);

// ---- the page cache of a file -------------------------------------------------

// Whether the system lets the tool drop one file's pages from its cache and
// read it back with its readahead on or off. Linux does; Windows has no call
// that drops the pages of one file, and then platform_file_advise fails.
u32 platform_file_cache_control();

enum PlatformFileAdvice {
    // Drop the file's cached pages, except those that a process maps or that
    // are dirty (written and not yet on the disk), which stay.
    PLATFORM_FILE_DROP_CACHED,
    // Reads through this handle bring in what follows them ahead of time, in
    // the system's widest readahead.
    PLATFORM_FILE_READ_AHEAD,
    // Reads through this handle bring in the pages asked for and no more.
    PLATFORM_FILE_READ_EXACT,
};

// Nonzero on success.
u32 platform_file_advise(PlatformHandle file, PlatformFileAdvice advice);

// How many of the file's cached pages lie in large folios (pages that the
// system holds as parts of one larger block), by a sample: of the first size
// bytes, every step-th page that is cached is looked at, without a page read
// in. 1 with the counts when the system shows it, which Linux does to root
// alone (/proc/self/pagemap and /proc/kpageflags); 0 otherwise.
u32 platform_file_cached_large_pages(PlatformHandle file, u64 size, u64 step, u64 *sampled, u64 *in_large);

// ---- clocks -----------------------------------------------------------------

// The time of day in UTC: whole seconds since 1970-01-01 00:00:00 and the
// nanoseconds beyond them.
void platform_wall_clock(u64 *seconds, u32 *nanoseconds);

// ---- performance counter ----------------------------------------------------

// A fixed rate in counts per second, and a monotonic count at that rate.
u64 platform_counter_frequency();
u64 platform_counter_now();

// ---- threads ----------------------------------------------------------------

// The processors that the process may run on (its affinity mask); at least 1.
u32 platform_processor_count();

typedef void PlatformThreadEntry(void *argument);

// Runs entry(argument) on a new thread with a stack of at least stack_size
// bytes. PLATFORM_INVALID_HANDLE on failure. When the entry returns, the thread
// ends; every thread must be joined.
PlatformHandle platform_thread_start(PlatformThreadEntry *entry, void *argument, u64 stack_size);

// Waits until the thread has ended and releases what it held. Everything the
// thread wrote is visible to the caller afterwards.
void platform_thread_join(PlatformHandle thread);
