// stationbench_attempt_03_passes [FILE [RUNS]]
//
// Whether Attempt 03 reads a file a second time, in order, and what that
// costs: FILE (default measurements.txt in the current folder) is opened and
// mapped as the tool maps it, and Attempt 03's work runs on it RUNS times
// (default 3) as the tool runs it, on every processor of the affinity mask.
// Each run prints its seconds from the start of the aggregation to the end
// (the set-up before it and the result line after it left out, like the
// tool's "Reading" without the open and map), and why the file was read again:
//   run R: SECONDS s, read once
//   run R: SECONDS s, read again in order (a table was full | a mean was uncertain)
// and then the count of runs that read it again, and the processor count.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "attempts/attempt_03/attempt_03.h"
#include "bench_process.h"
#include "platform/platform.h"

static double bench_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

static const char *bench_read_again_reason(u32 bits) {
    if (bits & ATTEMPT_READ_AGAIN_TABLE_FULL) return "read again in order (a table was full)";
    if (bits & ATTEMPT_READ_AGAIN_MEAN_UNCERTAIN) return "read again in order (a mean was uncertain)";
    return "read once";
}

int main(int argc, char **argv) {
    Arena *arena = bench_process_start(argc, argv);
    const char *path = argc > 1 ? argv[1] : "measurements.txt";
    int runs = argc > 2 ? atoi(argv[2]) : 3;
    if (runs < 1) {
        fprintf(stderr, "usage: stationbench_attempt_03_passes [FILE [RUNS]]\n");
        return 2;
    }
    u32 read_again = 0;
    for (int run = 0; run < runs; run += 1) {
        u64 position = arena_position(arena);
        const AttemptOptions options = {};
        AttemptReport report = {};
        StationMap map = station_map_create(arena);
        void *prepared = attempt_03_work.prepare(arena, &options);
        // Opened per run, as the tool opens it: the pages that a run drops
        // come back from the page cache in the next.
        MappedFile file = mapped_file_open(FileName{path, 1});
        double start = bench_now();
        attempt_03_work.aggregate(arena, prepared, &map, &file, &report);
        double seconds = bench_now() - start;
        mapped_file_close(&file);
        arena_pop_to(arena, position);
        read_again += report.read_in_order_again != 0;
        printf("run %d: %.3f s, %s\n", run, seconds, bench_read_again_reason(report.read_in_order_again));
        fflush(stdout);
    }
    printf("%u of %d runs read the file again; %u processors\n", read_again, runs, platform_processor_count());
    return 0;
}
