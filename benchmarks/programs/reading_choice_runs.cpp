// stationbench_reading_choice_runs FILE INDEX [RUNS]
//
// How an attempt that chooses its reading way as it runs (the registry's rows
// of reading at_run_time, INDEX as for `stationbench run`) does on FILE in the
// page cache's state of the moment: RUNS rounds (default 3), each of which
// runs the attempt's work with each way forced and with its own choice, one
// after another, as the tool runs it otherwise. Each run prints its seconds
// from the start of the aggregation to its end (the open, the map, the set-up
// and the result line left out) and the ways its workers read and kept:
//   round R, WAY: SECONDS s, read in place|by offset|both, kept in place|by offset|both|none
// The bench does not touch the page cache: put the file in a state first
// (stationbench_page_cache_state, benchmarks/page_cache_small_pages.py).
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "bench/attempt_registry.h"
#include "bench_process.h"

static double bench_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

static const char *bench_ways(u32 bits) {
    u32 in_place = 1u << READING_WAY_IN_PLACE;
    u32 by_offset = 1u << READING_WAY_BY_OFFSET;
    if (bits == (in_place | by_offset)) return "both";
    if (bits == in_place) return "in place";
    if (bits == by_offset) return "by offset";
    return "none";
}

int main(int argc, char **argv) {
    Arena *arena = bench_process_start(argc, argv);
    u32 index = argc > 2 ? (u32)atoi(argv[2]) : attempt_registry_size;
    int runs = argc > 3 ? atoi(argv[3]) : 3;
    if (argc < 3 || index >= attempt_registry_size || attempt_registry[index].reading != ATTEMPT_READING_AT_RUN_TIME ||
        runs < 1) {
        fprintf(stderr, "usage: stationbench_reading_choice_runs FILE INDEX [RUNS], INDEX an attempt of reading "
                        "at_run_time\n");
        return 2;
    }
    const AttemptWork *work = attempt_registry[index].work;
    static const char *way_names[READING_WAY_COUNT] = {"chosen", "in place", "by offset"};
    for (int round = 0; round < runs; round += 1) {
        for (u32 way = 0; way < READING_WAY_COUNT; way += 1) {
            u64 position = arena_position(arena);
            AttemptOptions options = {};
            options.reading_way = (ReadingWay)way;
            AttemptReport report = {};
            StationMap map = station_map_create(arena);
            void *prepared = work->prepare(arena, &options);
            // Opened per run, as the tool opens it: the pages that a run
            // drops come back from the page cache in the next.
            MappedFile file = mapped_file_open(FileName{argv[1], 1});
            double start = bench_now();
            work->aggregate(arena, prepared, &map, &file, &report);
            double seconds = bench_now() - start;
            mapped_file_close(&file);
            arena_pop_to(arena, position);
            printf("round %d, %s: %.3f s, read %s, kept %s\n", round, way_names[way], seconds,
                   bench_ways(report.reading_ways_read), bench_ways(report.reading_ways_kept));
            fflush(stdout);
        }
    }
    return 0;
}
