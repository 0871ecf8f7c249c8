// Threads of the Linux backend, on raw clone. A thread's memory is one mapping:
// a guard page, the stack, and at the top the thread-local block with the
// thread's record right above it, where the thread pointer (the FS base)
// points, as x86-64 code addresses thread-local data: below the pointer, at
// offsets that the linker fixed. The tool's first thread gets the same block
// from the start-up; under a C library the library makes the first thread's.
#include "linux_error.h"
#include "linux_process.h"
#include "linux_syscall.h"
#include "platform.h"

// Elf64_Phdr.
struct LinuxProgramHeader {
    u32 type;
    u32 flags;
    u64 offset;
    u64 address;
    u64 physical_address;
    u64 file_size;
    u64 memory_size;
    u64 alignment;
};

// What the thread pointer points at.
struct LinuxThread {
    // x86-64 code reads the thread pointer itself from %fs:0.
    LinuxThread *self;
    // Where a C library keeps words of its own, such as the stack guard at
    // %fs:0x28; zero for every thread, so code built to check the guard finds
    // the same value on the way in and out.
    u64 library_words[7];
    PlatformThreadEntry *entry;
    void *argument;
    // The kernel's id of the thread while it runs; 0 once it has ended.
    u32 id;
    u8 *mapping;
    u64 mapping_size;
};

// The thread pointer's alignment: the template's, and a cache line at least.
static u64 linux_thread_pointer_alignment() {
    return linux_process.tls_alignment > 64 ? linux_process.tls_alignment : 64;
}

static u64 linux_round_up(u64 value, u64 multiple) { return (value + multiple - 1) & ~(multiple - 1); }

// The thread-local data right below the thread pointer, rounded as the linker
// and the C library both place it.
static u64 linux_thread_local_span() {
    u64 alignment = linux_process.tls_alignment ? linux_process.tls_alignment : 1;
    return linux_round_up(linux_process.tls_size, alignment);
}

static u64 linux_thread_block_size() {
    return linux_thread_local_span() + sizeof(LinuxThread) + linux_thread_pointer_alignment();
}

// Lays out a block that ends at most at end in zero-filled memory: the
// template's image, zeros after it, and the record at the thread pointer.
static LinuxThread *linux_thread_block_place(u8 *end) {
    u64 pointer = ((u64)end - sizeof(LinuxThread)) & ~(linux_thread_pointer_alignment() - 1);
    u8 *data = (u8 *)pointer - linux_thread_local_span();
    for (u64 i = 0; i < linux_process.tls_image_size; i += 1) data[i] = linux_process.tls_image[i];
    LinuxThread *thread = (LinuxThread *)pointer;
    thread->self = thread;
    return thread;
}

static long linux_memory_map(u64 size) {
    return sys_mmap(0, size, LINUX_PROT_READ | LINUX_PROT_WRITE, LINUX_MAP_PRIVATE | LINUX_MAP_ANONYMOUS | LINUX_MAP_STACK,
                    -1, 0);
}

void linux_process_read_program_headers(const void *headers, u64 count) {
    const LinuxProgramHeader *header = (const LinuxProgramHeader *)headers;
    // Addresses in the headers are those the program was linked at; a program
    // loaded elsewhere shows the difference in its own PT_PHDR entry.
    u64 load_bias = 0;
    for (u64 i = 0; i < count; i += 1) {
        if (header[i].type == LINUX_PT_PHDR) load_bias = (u64)headers - header[i].address;
    }
    for (u64 i = 0; i < count; i += 1) {
        if (header[i].type != LINUX_PT_TLS) continue;
        linux_process.tls_image = (const u8 *)(header[i].address + load_bias);
        linux_process.tls_image_size = header[i].file_size;
        linux_process.tls_size = header[i].memory_size;
        linux_process.tls_alignment = header[i].alignment ? header[i].alignment : 1;
    }
}

u32 linux_thread_main_setup() {
    // Until the thread pointer is set, nothing here may touch thread-local data,
    // the last error included: failures are returned, not kept.
    u64 size = linux_round_up(linux_thread_block_size(), platform_page_size());
    long address = linux_memory_map(size);
    if (linux_syscall_failed(address)) return (u32)-address;
    LinuxThread *thread = linux_thread_block_place((u8 *)address + size);
    long result = sys_arch_prctl(LINUX_ARCH_SET_FS, (u64)thread);
    if (linux_syscall_failed(result)) return (u32)-result;
    return 0;
}

// ---- starting and joining -----------------------------------------------------

// clone(flags, stack, parent_id, child_id, thread_pointer) in the kernel's
// argument order. The new thread starts on the given stack, whose first word
// holds its record, and never returns from here.
extern "C" long linux_thread_clone(long flags, void *stack, u32 *parent_id, u32 *child_id, void *thread_pointer);

extern "C" [[noreturn]] void linux_thread_run(LinuxThread *thread) {
    thread->entry(thread->argument);
    // This thread alone; exit_group would end the process.
    for (;;) sys_exit(0);
}

// The fourth argument moves from rcx, where calls pass it, to r10, where the
// kernel takes it; 56 is clone. The child returns 0 on its own stack: it clears
// the frame pointer, takes its record and enters linux_thread_run with the
// stack aligned as a call expects.
__asm__(
    ".text\n"
    ".global linux_thread_clone\n"
    ".type linux_thread_clone, @function\n"
    "linux_thread_clone:\n"
    "    mov %rcx, %r10\n"
    "    mov $56, %eax\n"
    "    syscall\n"
    "    test %rax, %rax\n"
    "    jz 1f\n"
    "    ret\n"
    "1:\n"
    "    xor %ebp, %ebp\n"
    "    mov (%rsp), %rdi\n"
    "    and $-16, %rsp\n"
    "    call linux_thread_run\n"
    "    hlt\n"
    ".size linux_thread_clone, .-linux_thread_clone\n");

static_assert(LINUX_SYS_CLONE == 56, "the clone's call number");

PlatformHandle platform_thread_start(PlatformThreadEntry *entry, void *argument, u64 stack_size) {
    u64 page = platform_page_size();
    u64 size = page + linux_round_up(stack_size, page) + linux_round_up(linux_thread_block_size(), page);
    long address = linux_memory_map(size);
    if (linux_failed(address)) return PLATFORM_INVALID_HANDLE;
    u8 *mapping = (u8 *)address;
    // The lowest page stays inaccessible: a stack that overflows faults there
    // instead of running into whatever lies below.
    if (linux_failed(sys_mprotect(mapping, page, LINUX_PROT_NONE))) {
        sys_munmap(mapping, size);
        return PLATFORM_INVALID_HANDLE;
    }
    LinuxThread *thread = linux_thread_block_place(mapping + size);
    thread->entry = entry;
    thread->argument = argument;
    thread->mapping = mapping;
    thread->mapping_size = size;
    u64 *stack = (u64 *)((((u64)thread - linux_thread_local_span()) & ~(u64)15) - 16);
    stack[0] = (u64)thread;
    long result = linux_thread_clone(LINUX_CLONE_THREAD_FLAGS, stack, &thread->id, &thread->id, thread);
    if (linux_failed(result)) {
        sys_munmap(mapping, size);
        return PLATFORM_INVALID_HANDLE;
    }
    return (PlatformHandle)thread;
}

void platform_thread_join(PlatformHandle handle) {
    LinuxThread *thread = (LinuxThread *)handle;
    for (;;) {
        u32 id = __atomic_load_n(&thread->id, __ATOMIC_ACQUIRE);
        if (id == 0) break;
        // Not the private kind of futex wait: the kernel's wake-up when the
        // thread ends is the shared kind, and would not reach it.
        sys_futex_wait(&thread->id, id);
    }
    // The kernel is done with the stack once it has cleared the id.
    u8 *mapping = thread->mapping;
    u64 size = thread->mapping_size;
    sys_munmap(mapping, size);
}

// ---- processors -----------------------------------------------------------------

u32 platform_processor_count() {
    // Room for 8192 processors; the kernel copies as much of the mask as it
    // has. The calling thread's mask is the process's as taskset sets it, and
    // threads started later inherit it.
    u64 mask[128];
    long copied = sys_sched_getaffinity(0, sizeof(mask), mask);
    if (linux_syscall_failed(copied)) return 1;
    u32 count = 0;
    for (u64 i = 0; i < (u64)copied / sizeof(mask[0]); i += 1) {
        for (u64 bits = mask[i]; bits != 0; bits &= bits - 1) count += 1;
    }
    return count != 0 ? count : 1;
}
