// The Windows backend of the platform contract: one kernel32 call per
// operation, with the arguments and flags that the tool's behaviour rests on.
// A PlatformHandle holds a HANDLE; INVALID_HANDLE_VALUE widens to
// PLATFORM_INVALID_HANDLE.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform.h"

static_assert(sizeof(HANDLE) == sizeof(PlatformHandle), "a handle must fit a PlatformHandle");

static HANDLE windows_handle(PlatformHandle handle) { return (HANDLE)(uintptr_t)handle; }
static PlatformHandle windows_platform_handle(HANDLE handle) { return (PlatformHandle)(uintptr_t)handle; }

// ---- process, console and errors -------------------------------------------

// WriteConsoleA refuses a file or a pipe, and the text would be lost: such a
// handle gets the same bytes through WriteFile. Which kind a handle is gets
// asked once, so that a write stays one system call.
enum WindowsStreamKind : u32 {
    WINDOWS_STREAM_UNKNOWN,
    WINDOWS_STREAM_CONSOLE,
    WINDOWS_STREAM_FILE,
};

struct WindowsStream {
    PlatformHandle handle;
    WindowsStreamKind kind;
};

static WindowsStream windows_streams[4];

static WindowsStreamKind windows_stream_kind(PlatformHandle handle) {
    for (u32 i = 0; i < ARRAY_COUNT(windows_streams); i += 1) {
        WindowsStream *stream = &windows_streams[i];
        if (stream->kind != WINDOWS_STREAM_UNKNOWN && stream->handle == handle) return stream->kind;
    }
    DWORD mode;
    // The question must not disturb the last error that a caller may still read.
    DWORD saved_error = GetLastError();
    WindowsStreamKind kind = GetConsoleMode(windows_handle(handle), &mode) ? WINDOWS_STREAM_CONSOLE
                                                                           : WINDOWS_STREAM_FILE;
    SetLastError(saved_error);
    for (u32 i = 0; i < ARRAY_COUNT(windows_streams); i += 1) {
        WindowsStream *stream = &windows_streams[i];
        if (stream->kind == WINDOWS_STREAM_UNKNOWN) {
            stream->handle = handle;
            stream->kind = kind;
            break;
        }
    }
    return kind;
}

static const DWORD WINDOWS_STANDARD_HANDLES[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

PlatformHandle platform_standard_handle(StandardStream stream) {
    PlatformHandle handle = windows_platform_handle(GetStdHandle(WINDOWS_STANDARD_HANDLES[stream]));
    // Asked now, while the process has one thread: a worker's fatal-error
    // message must not race the first thread's console text for a place in
    // the table.
    if (handle != PLATFORM_INVALID_HANDLE) windows_stream_kind(handle);
    return handle;
}

// A process without a console (started detached, or by Wine with all of its
// standard streams redirected) has no code page to set, and its text goes out
// through WriteFile: the code-page steps are skipped for it alone. With a
// console attached, a code page that cannot be set stays a failure.
static bool windows_console_attached() {
    DWORD process;
    DWORD saved_error = GetLastError();
    bool attached = GetConsoleProcessList(&process, 1) != 0;
    SetLastError(saved_error);
    return attached;
}

u32 platform_console_input_utf8() {
    if (!windows_console_attached()) return 1;
    return SetConsoleCP(CP_UTF8) ? 1 : 0;
}

u32 platform_console_output_utf8() {
    if (!windows_console_attached()) return 1;
    return SetConsoleOutputCP(CP_UTF8) ? 1 : 0;
}

void platform_console_write(PlatformHandle handle, const void *bytes, u32 count) {
    if (windows_stream_kind(handle) == WINDOWS_STREAM_CONSOLE) {
        WriteConsoleA(windows_handle(handle), bytes, count, 0, 0);
    } else {
        // The count-written pointer may be null only for overlapped writes.
        DWORD written;
        WriteFile(windows_handle(handle), bytes, count, &written, 0);
    }
}

u32 platform_last_error() { return GetLastError(); }
void platform_last_error_clear() { SetLastError(ERROR_SUCCESS); }

StringSlice platform_error_text(u32 code) {
    // The system allocates the text; it is never freed, as the process ends
    // right after its one use.
    char *text = 0;
    DWORD count = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                                     FORMAT_MESSAGE_FROM_SYSTEM,
                                 0, code, 0, (LPSTR)&text, 0, 0);
    if (count == 0) return slice_make(0, 0);
    return slice_make((const u8 *)text, count);
}

// ---- the file to discard --------------------------------------------------------

enum WindowsDiscardState : LONG {
    WINDOWS_DISCARD_NONE,
    WINDOWS_DISCARD_NAMED,
    // A control event or a fatal error has taken the file and is ending the
    // process.
    WINDOWS_DISCARD_TAKEN,
};

// A slot for each file; the first thread alone names and lets go of them.
static HANDLE windows_discard_files[PLATFORM_DISCARD_CAPACITY];
static LONG windows_discard_states[PLATFORM_DISCARD_CAPACITY];

// Marks the open file for deletion when its last handle closes, which the exit
// does: the handle has the right to it, and keeps every other opener out, as a
// deletion by name would be kept out.
static void windows_file_mark_deleted(HANDLE file) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition));
}

// The process ends from the thread that took the file; nothing else may go on
// meanwhile, neither a second deletion nor the move that it would undo.
static void windows_discard_take() {
    // A second taker finds the first slot taken already and waits.
    for (u32 slot = 0; slot < PLATFORM_DISCARD_CAPACITY; slot += 1) {
        LONG state = InterlockedExchange(&windows_discard_states[slot], WINDOWS_DISCARD_TAKEN);
        if (state == WINDOWS_DISCARD_TAKEN) {
            for (;;) Sleep(INFINITE);
        }
        if (state == WINDOWS_DISCARD_NAMED) windows_file_mark_deleted(windows_discard_files[slot]);
    }
}

// Runs on a thread of its own that the system starts for the event, and ends
// the process with STATUS_CONTROL_C_EXIT for every event, as Windows' own
// handler does: Wine's own handler would end it with 0, as though the command
// had finished. It ends it by TerminateProcess, not ExitProcess: the workers are
// still running, and under Wine an ExitProcess that went on to the libraries'
// detach while a worker was starting a thread let that worker find the
// server's socket gone, and print "wine client error:...: sendmsg: Socket
// operation on non-socket" (2 stops of a generate in 40; none in 40 with
// TerminateProcess). Nothing of the process needs its libraries' detach: the
// partial file is marked for deletion first, and the system deletes it as it
// closes the process's handles.
static BOOL WINAPI windows_console_control(DWORD event) {
    (void)event;
    windows_discard_take();
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

void platform_stop_events_init() {
    // Its result is not needed: without it the events end the process as the
    // system's handler does, leaving any file.
    DWORD saved_error = GetLastError();
    SetConsoleCtrlHandler(windows_console_control, TRUE);
    SetLastError(saved_error);
}

void platform_file_discard_on_exit(PlatformHandle file, const char *name) {
    if (!name) {
        for (u32 slot = 0; slot < PLATFORM_DISCARD_CAPACITY; slot += 1) {
            if (windows_discard_files[slot] != windows_handle(file)) continue;
            LONG state = InterlockedExchange(&windows_discard_states[slot], WINDOWS_DISCARD_NONE);
            if (state == WINDOWS_DISCARD_TAKEN) {
                for (;;) Sleep(INFINITE);
            }
            if (state == WINDOWS_DISCARD_NAMED) windows_discard_files[slot] = 0;
        }
        return;
    }
    u32 slot = 0;
    while (slot + 1 < PLATFORM_DISCARD_CAPACITY &&
           InterlockedCompareExchange(&windows_discard_states[slot], WINDOWS_DISCARD_NONE, WINDOWS_DISCARD_NONE) !=
               WINDOWS_DISCARD_NONE) {
        slot += 1;
    }
    windows_discard_files[slot] = windows_handle(file);
    InterlockedExchange(&windows_discard_states[slot], WINDOWS_DISCARD_NAMED);
}

void platform_exit(u32 code) {
    windows_discard_take();
    ExitProcess(code);
    __builtin_unreachable();
}

const char *platform_command_line() { return GetCommandLineA(); }

u32 platform_command_line_argument(StringSlice token, StringSlice *argument) {
    (void)token;
    (void)argument;
    return 0;
}

// ---- virtual memory ---------------------------------------------------------

u64 platform_page_size() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

void *platform_memory_reserve(u64 size) { return VirtualAlloc(0, size, MEM_RESERVE, PAGE_READWRITE); }

u32 platform_memory_commit(void *address, u64 size) {
    return VirtualAlloc(address, size, MEM_COMMIT, PAGE_READWRITE) ? 1 : 0;
}

void platform_memory_release(void *address, u64 size) {
    (void)size;
    VirtualFree(address, 0, MEM_RELEASE);
}

// ---- files ------------------------------------------------------------------

PlatformHandle platform_file_create(const char *name) {
    // The right to delete it lets a control event remove the open file
    // (platform_file_discard_on_exit) without sharing it with anyone.
    return windows_platform_handle(CreateFileA(name, GENERIC_WRITE | DELETE, 0, 0, CREATE_ALWAYS, 0, 0));
}

u32 platform_file_replaceable(const char *name) {
    // Opened as the file's own writer would open it, with nothing changed: a
    // folder, a read-only file or one that another program holds is refused
    // with the code that its creation would meet.
    HANDLE file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0,
                              OPEN_EXISTING, 0, 0);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? 1 : 0;
    CloseHandle(file);
    return 1;
}

u32 platform_file_replace(PlatformHandle file, const char *from, const char *to) {
    // Closed first: the file is shared with nobody, its own move included. A
    // creator of from that comes between the close and the move holds the file
    // against the move, which fails and leaves to as it was.
    CloseHandle(windows_handle(file));
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING)) return 1;
    DWORD error = GetLastError();
    DeleteFileA(from);
    SetLastError(error);
    return 0;
}

// Opened for no access at all and shared in every way, so that nothing that
// holds the file, even unshared, is kept out or disturbed; a folder too.
static HANDLE windows_file_open_for_identity(const char *name) {
    return CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, 0);
}

static bool windows_file_identity(const char *name, BY_HANDLE_FILE_INFORMATION *information) {
    HANDLE file = windows_file_open_for_identity(name);
    if (file == INVALID_HANDLE_VALUE) return false;
    BOOL known = GetFileInformationByHandle(file, information);
    CloseHandle(file);
    return known != 0;
}

static bool windows_same_identity(const BY_HANDLE_FILE_INFORMATION *first, const BY_HANDLE_FILE_INFORMATION *second) {
    return first->dwVolumeSerialNumber == second->dwVolumeSerialNumber &&
           first->nFileIndexHigh == second->nFileIndexHigh && first->nFileIndexLow == second->nFileIndexLow;
}

// Cuts a whole path before its last part, at last, to the folder's path: its
// separator goes too, but for a drive's root, which is the separator.
static void windows_folder_of(char *full, char *last) {
    *last = 0;
    if (last - full >= 2 && last[-1] == '\\' && last[-2] != ':') last[-1] = 0;
}

// Whether the two names are one name in one folder, whether or not a file
// has it: the same last part, in the file system's own way of ignoring case,
// in folders of the same identity, however the paths to them are spelt.
static bool windows_same_place(const char *first, const char *second) {
    char first_full[PLATFORM_FILE_NAME_CAPACITY];
    char second_full[PLATFORM_FILE_NAME_CAPACITY];
    char *first_last = 0;
    char *second_last = 0;
    DWORD first_count = GetFullPathNameA(first, PLATFORM_FILE_NAME_CAPACITY, first_full, &first_last);
    DWORD second_count = GetFullPathNameA(second, PLATFORM_FILE_NAME_CAPACITY, second_full, &second_last);
    if (first_count == 0 || first_count >= PLATFORM_FILE_NAME_CAPACITY || !first_last || *first_last == 0) return false;
    if (second_count == 0 || second_count >= PLATFORM_FILE_NAME_CAPACITY || !second_last || *second_last == 0) {
        return false;
    }
    if (lstrcmpiA(first_last, second_last) != 0) return false;
    windows_folder_of(first_full, first_last);
    windows_folder_of(second_full, second_last);
    BY_HANDLE_FILE_INFORMATION first_folder;
    BY_HANDLE_FILE_INFORMATION second_folder;
    return windows_file_identity(first_full, &first_folder) && windows_file_identity(second_full, &second_folder) &&
           windows_same_identity(&first_folder, &second_folder);
}

const char *platform_file_final_name(const char *name, char *buffer) {
    // Opened through any links, to the final file: a reparse point of
    // Windows, or a Linux link under Wine, which shows it as the file it
    // leads to. A name of no file stays as it is.
    DWORD saved_error = GetLastError();
    HANDLE file = windows_file_open_for_identity(name);
    if (file == INVALID_HANDLE_VALUE) {
        SetLastError(saved_error);
        return name;
    }
    DWORD count = GetFinalPathNameByHandleA(file, buffer, PLATFORM_FILE_NAME_CAPACITY,
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    if (count >= PLATFORM_FILE_NAME_CAPACITY) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    // A name that is its file's own, in the folder where the file is (the
    // final path may reach that folder another way: through a linked parent
    // folder, another drive letter), is kept, so that the messages name the
    // file as it was given.
    bool kept = count == 0 || windows_same_place(buffer, name);
    SetLastError(saved_error);
    return kept ? name : buffer;
}

u32 platform_files_same(const char *first, const char *second) {
    DWORD saved_error = GetLastError();
    BY_HANDLE_FILE_INFORMATION first_information;
    BY_HANDLE_FILE_INFORMATION second_information;
    bool first_known = windows_file_identity(first, &first_information);
    DWORD first_error = GetLastError();
    bool second_known = windows_file_identity(second, &second_information);
    DWORD second_error = GetLastError();
    u32 same = 0;
    if (first_known && second_known) {
        same = windows_same_identity(&first_information, &second_information);
    } else if (!first_known && !second_known && first_error == ERROR_FILE_NOT_FOUND &&
               second_error == ERROR_FILE_NOT_FOUND) {
        // Neither is there: they would be made as one file.
        same = windows_same_place(first, second);
    }
    SetLastError(saved_error);
    return same;
}

u32 platform_file_write(PlatformHandle file, const void *bytes, u32 count, u32 *written) {
    DWORD done = 0;
    BOOL succeeded = WriteFile(windows_handle(file), bytes, count, &done, 0);
    *written = 0;
    if (!succeeded) return 0;
    // A success that took nothing, as a full non-blocking pipe gives.
    if (done == 0 && count != 0) {
        SetLastError(ERROR_WRITE_FAULT);
        return 0;
    }
    *written = done;
    return 1;
}

u32 platform_file_delete(const char *name) { return DeleteFileA(name) ? 1 : 0; }

PlatformHandle platform_file_open_read(const char *name) {
    return windows_platform_handle(CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING, 0, 0));
}

u32 platform_file_read_at(PlatformHandle file, void *bytes, u32 count, u64 offset, u32 *read) {
    // On a handle opened for synchronous use the read ends before ReadFile
    // returns; the offset is the OVERLAPPED record's alone.
    OVERLAPPED at = {};
    at.Offset = (DWORD)offset;
    at.OffsetHigh = (DWORD)(offset >> 32);
    DWORD done = 0;
    BOOL succeeded = ReadFile(windows_handle(file), bytes, count, &done, &at);
    *read = 0;
    // At or past the end the system fails with ERROR_HANDLE_EOF itself.
    if (!succeeded) return 0;
    if (done == 0 && count != 0) {
        SetLastError(ERROR_HANDLE_EOF);
        return 0;
    }
    *read = done;
    return 1;
}

u32 platform_file_size(PlatformHandle file, u64 *size) {
    LARGE_INTEGER file_size;
    if (!GetFileSizeEx(windows_handle(file), &file_size)) return 0;
    *size = (u64)file_size.QuadPart;
    return 1;
}

PlatformHandle platform_mapping_create(PlatformHandle file, u64 size) {
    // Maximum size 0 in both halves: the mapping covers the whole file, and the
    // system refuses a file of length zero.
    (void)size;
    return windows_platform_handle(CreateFileMappingA(windows_handle(file), 0, PAGE_READONLY, 0, 0, 0));
}

const u8 *platform_mapping_view(PlatformHandle mapping, u64 size) {
    return (const u8 *)MapViewOfFile(windows_handle(mapping), FILE_MAP_READ, 0, 0, (SIZE_T)size);
}

void platform_mapping_unview(const u8 *view, u64 size) {
    (void)size;
    UnmapViewOfFile(view);
}

void platform_mapping_close(PlatformHandle mapping) { CloseHandle(windows_handle(mapping)); }

// Left to the system: no kernel32 call drops the mapping of a view's pages and
// keeps them readable.
void platform_mapping_drop(const u8 *bytes, u64 size) {
    (void)bytes;
    (void)size;
}

void platform_file_close(PlatformHandle file) { CloseHandle(windows_handle(file)); }

// kernel32 tells which pages of the process's own views are in its working
// set, not which of a file the system's cache holds.
u32 platform_file_cached_bytes(PlatformHandle file, u64 size, u64 *cached) {
    (void)file;
    (void)size;
    (void)cached;
    return 0;
}

// ---- the page cache of a file -------------------------------------------------

// kernel32 has no call that drops the cached pages of one file (the standby
// list is emptied only as a whole, by an administrator).
u32 platform_file_cache_control() { return 0; }

u32 platform_file_advise(PlatformHandle file, PlatformFileAdvice advice) {
    (void)file;
    (void)advice;
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
}

u32 platform_file_cached_large_pages(PlatformHandle file, u64 size, u64 step, u64 *sampled, u64 *in_large) {
    (void)file;
    (void)size;
    (void)step;
    *sampled = 0;
    *in_large = 0;
    return 0;
}

// ---- clocks -----------------------------------------------------------------

void platform_wall_clock(u64 *seconds, u32 *nanoseconds) {
    // 100-nanosecond intervals since 1601-01-01, which lies 11,644,473,600
    // seconds before 1970-01-01.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    u64 intervals = ((u64)now.dwHighDateTime << 32) | now.dwLowDateTime;
    u64 since_1970 = intervals - 116444736000000000ull;
    *seconds = since_1970 / 10000000ull;
    *nanoseconds = (u32)(since_1970 % 10000000ull) * 100u;
}

// ---- performance counter ----------------------------------------------------

u64 platform_counter_frequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (u64)frequency.QuadPart;
}

u64 platform_counter_now() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return (u64)count.QuadPart;
}

// ---- threads ----------------------------------------------------------------

u32 platform_processor_count() {
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) return 1;
    u32 count = 0;
    for (DWORD_PTR bits = process_mask; bits != 0; bits &= bits - 1) count += 1;
    return count != 0 ? count : 1;
}

// A thread procedure has its own signature; this record carries the entry and
// its argument to it, and the new thread gives the record back first thing.
struct WindowsThreadStart {
    PlatformThreadEntry *entry;
    void *argument;
};

static DWORD WINAPI windows_thread_run(void *parameter) {
    WindowsThreadStart start = *(WindowsThreadStart *)parameter;
    VirtualFree(parameter, 0, MEM_RELEASE);
    start.entry(start.argument);
    return 0;
}

PlatformHandle platform_thread_start(PlatformThreadEntry *entry, void *argument, u64 stack_size) {
    WindowsThreadStart *start =
        (WindowsThreadStart *)VirtualAlloc(0, sizeof(WindowsThreadStart), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!start) return PLATFORM_INVALID_HANDLE;
    start->entry = entry;
    start->argument = argument;
    // The size is the stack's reservation; the system commits it as it grows.
    HANDLE thread = CreateThread(0, (SIZE_T)stack_size, windows_thread_run, start, STACK_SIZE_PARAM_IS_A_RESERVATION, 0);
    if (!thread) {
        DWORD error = GetLastError();
        VirtualFree(start, 0, MEM_RELEASE);
        SetLastError(error);
        return PLATFORM_INVALID_HANDLE;
    }
    return windows_platform_handle(thread);
}

void platform_thread_join(PlatformHandle thread) {
    WaitForSingleObject(windows_handle(thread), INFINITE);
    CloseHandle(windows_handle(thread));
}
