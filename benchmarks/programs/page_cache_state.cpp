// stationbench_page_cache_state FILE
//
// How the page cache holds FILE at this moment, which the benchmark scripts
// print beside their figures: a pass over a mapped file runs at a speed that
// depends on it (the read-limit probe took 1.28 s and later 0.47 s on one and
// the same file, cached whole both times), so figures of two runs compare only
// with the state of each said. One line:
//
//   page cache: P% of the file cached (C of N pages of S bytes), in large folios: F% of the cached pages (L of K sampled, every 64th page)
//
// The share cached comes from mincore over a mapping of the whole file. The
// kernel answers that truly only to a process that owns the file, may write
// it, or has the capability to override both; to any other it calls every
// page cached, so then the share is "unknown" with the reason. The folio share
// looks at every 64th page of the file that mincore calls cached: the page is
// read through the mapping (a minor fault that maps the cached page, with
// read-ahead turned off so that no page comes in from the disk), its page
// frame comes from /proc/self/pagemap and that frame's flags from
// /proc/kpageflags; a page of a compound page (its head or a tail) lies in a
// large folio. The kernel shows frames and their flags only to root, so
// without root that share is "unknown (needs root)". No figure is rounded up:
// 100.0% means every page.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base_types.h"

enum : u64 {
    PAGE_CACHE_SAMPLE_STEP = 64,
    PAGEMAP_PRESENT = 1ull << 63,
    PAGEMAP_FRAME_MASK = (1ull << 55) - 1,
    KPAGEFLAGS_COMPOUND_HEAD = 1ull << 15,
    KPAGEFLAGS_COMPOUND_TAIL = 1ull << 16,
};

struct PageCacheFolios {
    const char *unknown_reason;  // null when the counts below hold
    u64 sampled;                 // cached pages looked at
    u64 in_large_folios;
};

// A share in tenths of a percent, rounded down, as "P%".
static void page_cache_print_share(u64 part, u64 whole) {
    u64 tenths = part * 1000 / whole;
    printf("%llu.%llu%%", (unsigned long long)(tenths / 10), (unsigned long long)(tenths % 10));
}

// Whether mincore tells this process the truth about the file's pages.
static bool page_cache_residency_shown(const char *name, const struct stat *status) {
    return geteuid() == 0 || status->st_uid == geteuid() || access(name, W_OK) == 0;
}

static bool page_cache_read_word(int descriptor, u64 index, u64 *word) {
    return pread(descriptor, word, sizeof(*word), (off_t)(index * sizeof(*word))) == (ssize_t)sizeof(*word);
}

static PageCacheFolios page_cache_sample_folios(const u8 *view, u64 page_count, u64 page_size,
                                                const unsigned char *resident) {
    PageCacheFolios folios = {};
    int flags = open("/proc/kpageflags", O_RDONLY);
    int pagemap = open("/proc/self/pagemap", O_RDONLY);
    if (flags < 0 || pagemap < 0) {
        folios.unknown_reason = "needs root";
    }
    for (u64 page = 0; !folios.unknown_reason && page < page_count; page += PAGE_CACHE_SAMPLE_STEP) {
        if (!(resident[page] & 1)) continue;
        const volatile u8 *byte = view + page * page_size;
        (void)*byte;
        u64 entry = 0;
        if (!page_cache_read_word(pagemap, (u64)byte / page_size, &entry)) {
            folios.unknown_reason = "cannot read /proc/self/pagemap";
            break;
        }
        // Evicted between mincore and the read: not a cached page any more.
        if (!(entry & PAGEMAP_PRESENT)) continue;
        u64 frame = entry & PAGEMAP_FRAME_MASK;
        // The frame reads as zero to a process without the capability.
        u64 frame_flags = 0;
        if (frame == 0 || !page_cache_read_word(flags, frame, &frame_flags)) {
            folios.unknown_reason = "needs root";
            break;
        }
        folios.sampled += 1;
        if (frame_flags & (KPAGEFLAGS_COMPOUND_HEAD | KPAGEFLAGS_COMPOUND_TAIL)) folios.in_large_folios += 1;
    }
    if (flags >= 0) close(flags);
    if (pagemap >= 0) close(pagemap);
    return folios;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: stationbench_page_cache_state FILE\n");
        return 2;
    }
    const char *name = argv[1];
    int file = open(name, O_RDONLY);
    struct stat status;
    if (file < 0 || fstat(file, &status) != 0) {
        perror(name);
        return 1;
    }
    u64 size = (u64)status.st_size;
    if (size == 0) {
        printf("page cache: the file is empty\n");
        return 0;
    }
    u64 page_size = (u64)sysconf(_SC_PAGESIZE);
    u64 page_count = (size + page_size - 1) / page_size;
    u8 *view = (u8 *)mmap(nullptr, size, PROT_READ, MAP_SHARED, file, 0);
    if (view == MAP_FAILED) {
        perror("mmap");
        return 1;
    }
    // A fault on the mapping then reads in no page beside the one asked for.
    madvise(view, size, MADV_RANDOM);
    unsigned char *resident = (unsigned char *)malloc(page_count);
    if (!resident || mincore(view, size, resident) != 0) {
        perror("mincore");
        return 1;
    }
    if (!page_cache_residency_shown(name, &status)) {
        printf("page cache: unknown (the kernel shows which pages are cached only to the file's owner, a process "
               "that may write it, or root), in large folios: unknown (needs root)\n");
        return 0;
    }
    u64 cached = 0;
    for (u64 page = 0; page < page_count; page += 1) cached += resident[page] & 1;
    printf("page cache: ");
    page_cache_print_share(cached, page_count);
    printf(" of the file cached (%llu of %llu pages of %llu bytes), in large folios: ", (unsigned long long)cached,
           (unsigned long long)page_count, (unsigned long long)page_size);
    PageCacheFolios folios = page_cache_sample_folios(view, page_count, page_size, resident);
    if (folios.unknown_reason) {
        printf("unknown (%s)\n", folios.unknown_reason);
    } else if (folios.sampled == 0) {
        printf("none (no sampled page is cached)\n");
    } else {
        page_cache_print_share(folios.in_large_folios, folios.sampled);
        printf(" of the cached pages (%llu of %llu sampled, every %lluth page)\n",
               (unsigned long long)folios.in_large_folios, (unsigned long long)folios.sampled,
               (unsigned long long)PAGE_CACHE_SAMPLE_STEP);
    }
    munmap(view, size);
    close(file);
    free(resident);
    return 0;
}
