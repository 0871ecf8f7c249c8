// stationbench_disk_read_probe FILE [THREADS [BLOCK_MIB]]
//
// How fast the disk under FILE gives its bytes, the limit of any attempt that
// reads the file from the disk (`--page-cache cold`). THREADS readers
// (default: the processors of the affinity mask, as the attempts use them)
// keep that many reads in flight: reader k reads blocks k, k + THREADS,
// k + 2 × THREADS, ... of BLOCK_MIB MiB (default 16), so that the file is read
// in order from its start, several blocks at a time. Two passes, each after
// the file's cached pages are dropped (POSIX_FADV_DONTNEED):
//
//   direct:   O_DIRECT reads into aligned buffers, past the page cache: the
//             disk with exactly THREADS reads in flight.
//   buffered: plain reads, through the page cache, whose readahead adds reads
//             of its own ahead of each reader, as an attempt meets the disk;
//             the file is cached afterwards.
//
// The limit is the faster of the two: on a virtual disk the buffered pass can
// be the faster one (doc/tuning/disk.md). One line per pass:
//   disk PASS: SECONDS s, BYTES bytes, GBS GB/s, threads N, blocks of M MiB, K% cached before
// where the last figure is what the drop left (pages that another process maps
// or has dirtied stay, and make the pass faster than the disk).
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/base_types.h"

struct ProbeReader {
    const char *path;
    bool direct;
    u64 size;
    u64 block;
    u32 index;
    u32 threads;
    u64 read;  // bytes this reader got
    bool failed;
};

static double probe_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

static void *probe_read_stripe(void *argument) {
    ProbeReader *reader = (ProbeReader *)argument;
    int file = open(reader->path, O_RDONLY | (reader->direct ? O_DIRECT : 0));
    void *buffer = nullptr;
    if (file < 0 || posix_memalign(&buffer, 1 << 20, reader->block) != 0) {
        reader->failed = true;
        return nullptr;
    }
    for (u64 offset = reader->block * reader->index; offset < reader->size;
         offset += reader->block * reader->threads) {
        // A direct read at the end is of whole sectors and comes back short.
        ssize_t got = pread(file, buffer, reader->block, (off_t)offset);
        if (got <= 0) {
            reader->failed = true;
            break;
        }
        reader->read += (u64)got;
    }
    free(buffer);
    close(file);
    return nullptr;
}

// The share of the file's pages cached now, in percent.
static double probe_cached_percent(int file, u64 size) {
    long page = sysconf(_SC_PAGESIZE);
    u64 pages = (size + page - 1) / page;
    void *view = mmap(nullptr, size, PROT_READ, MAP_SHARED, file, 0);
    unsigned char *states = (unsigned char *)malloc(pages);
    u64 cached = 0;
    if (view != MAP_FAILED && states && mincore(view, size, states) == 0) {
        for (u64 i = 0; i < pages; i += 1) cached += states[i] & 1;
    }
    if (view != MAP_FAILED) munmap(view, size);
    free(states);
    return 100.0 * (double)cached / (double)pages;
}

static bool probe_pass(const char *path, bool direct, u64 size, u32 threads, u64 block) {
    int file = open(path, O_RDONLY);
    posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
    double cached = probe_cached_percent(file, size);
    close(file);
    ProbeReader *readers = (ProbeReader *)calloc(threads, sizeof(ProbeReader));
    pthread_t *ids = (pthread_t *)calloc(threads, sizeof(pthread_t));
    double start = probe_now();
    for (u32 k = 0; k < threads; k += 1) {
        readers[k] = ProbeReader{path, direct, size, block, k, threads, 0, false};
        pthread_create(&ids[k], nullptr, probe_read_stripe, &readers[k]);
    }
    u64 read = 0;
    bool failed = false;
    for (u32 k = 0; k < threads; k += 1) {
        pthread_join(ids[k], nullptr);
        read += readers[k].read;
        failed = failed || readers[k].failed;
    }
    double seconds = probe_now() - start;
    if (failed || read != size) {
        fprintf(stderr, "disk %s: a read failed (%llu of %llu bytes read)\n", direct ? "direct" : "buffered",
                (unsigned long long)read, (unsigned long long)size);
        return false;
    }
    printf("disk %s: %.3f s, %llu bytes, %.3f GB/s, threads %u, blocks of %llu MiB, %.1f%% cached before\n",
           direct ? "direct" : "buffered", seconds, (unsigned long long)read, (double)read / seconds / 1e9, threads,
           (unsigned long long)(block >> 20), cached);
    free(readers);
    free(ids);
    return true;
}

int main(int argc, char **argv) {
    if (argc < 2 || argc > 4) {
        fprintf(stderr, "usage: stationbench_disk_read_probe FILE [THREADS [BLOCK_MIB]]\n");
        return 2;
    }
    const char *path = argv[1];
    cpu_set_t processors;
    CPU_ZERO(&processors);
    long threads = sched_getaffinity(0, sizeof(processors), &processors) == 0 ? CPU_COUNT(&processors) : 1;
    if (argc > 2) threads = atol(argv[2]);
    long block_mib = argc > 3 ? atol(argv[3]) : 16;
    if (threads < 1 || threads > 256 || block_mib < 1 || block_mib > 1024) {
        fprintf(stderr, "THREADS has to be 1 to 256 and BLOCK_MIB 1 to 1024\n");
        return 2;
    }
    struct stat status;
    if (stat(path, &status) != 0 || status.st_size == 0) {
        perror(path);
        return 1;
    }
    u64 size = (u64)status.st_size;
    bool ok = probe_pass(path, true, size, (u32)threads, (u64)block_mib << 20) &&
              probe_pass(path, false, size, (u32)threads, (u64)block_mib << 20);
    return ok ? 0 : 1;
}
