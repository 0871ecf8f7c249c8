// stationbench_mean_certificate_refusals [FILES [LINES [SEED]]]
//
// How often the mean certificate refuses a station of files made as generate
// makes them: FILES files (default 4) of LINES lines (default 1,000,000,000),
// drawn from the generator's sequence from SEED on (default 1), on one thread
// per file. Each line's reading is taken in tenths from the generator's double
// (rounded half away from zero, as its text is, short of a double within an
// ulp of a halfway point), so that no text is formatted; the stations' counts,
// exact sums and extremes go to the certificate. Prints per file the stations
// refused and the smallest margin met (the distance to a halfway point or, for
// a zero tenth, to 0, over the bound: above 1 is certain), then the time per
// certificate.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <thread>
#include <vector>

#include "attempts/chunks/mean_certificate.h"
#include "generate/generate.h"
#include "generate/generator.h"
#include "generate/station_table.h"

struct RefusalStation {
    s128 sum_tenths;
    u64 count;
    s64 min_tenths;
    s64 max_tenths;
};

struct RefusalFile {
    u64 seed;
    u64 line_count;
    RefusalStation stations[station_count];
    u32 refused;
    double smallest_margin;
};

static double refusal_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// The certificate's margin, worked out again in long double for the figure
// alone: distance over bound, both in units of 1 / (20n).
static double refusal_margin(const RefusalStation *station) {
    long double n = (long double)station->count;
    long double twice = (long double)(2 * station->sum_tenths);
    long double shifted = twice + n;
    long double beyond = shifted - 2 * n * floorl(shifted / (2 * n));
    long double distance = fminl(beyond, 2 * n - beyond);
    if (fabsl(twice) < n) distance = fminl(distance, fabsl(twice));
    u64 magnitude = mean_certificate_magnitude(station->min_tenths, station->max_tenths);
    long double bound = n * (long double)magnitude * (n + 11 + ceill((n + 1) / 1024)) / 9007199254740992.0L;
    return (double)(distance / bound);
}

static void refusal_file_run(RefusalFile *file) {
    for (RefusalStation &station : file->stations) station = {0, 0, INT64_MAX, INT64_MIN};
    u64 state = file->seed;
    for (u64 line = 0; line < file->line_count; line += 1) {
        GenerateDraw draw = generate_draw(&state);
        RefusalStation *station = &file->stations[draw.station - station_table];
        s64 tenths = (s64)llround(draw.temperature * 10.0);
        station->sum_tenths += tenths;
        station->count += 1;
        if (tenths < station->min_tenths) station->min_tenths = tenths;
        if (tenths > station->max_tenths) station->max_tenths = tenths;
    }
    file->refused = 0;
    file->smallest_margin = INFINITY;
    for (const RefusalStation &station : file->stations) {
        if (station.count == 0) continue;
        u64 magnitude = mean_certificate_magnitude(station.min_tenths, station.max_tenths);
        if (!mean_certificate_for(station.sum_tenths, station.count, magnitude).certain) file->refused += 1;
        double margin = refusal_margin(&station);
        if (margin < file->smallest_margin) file->smallest_margin = margin;
    }
}

int main(int argc, char **argv) {
    u64 file_count = argc > 1 ? strtoull(argv[1], nullptr, 10) : 4;
    u64 line_count = argc > 2 ? strtoull(argv[2], nullptr, 10) : 1000000000ull;
    u64 seed = argc > 3 ? strtoull(argv[3], nullptr, 0) : 1;
    if (file_count == 0 || line_count == 0 || seed == 0) {
        fprintf(stderr, "usage: stationbench_mean_certificate_refusals [FILES [LINES [SEED]]]\n");
        return 2;
    }
    std::vector<RefusalFile> files(file_count);
    // Each file starts where the one before it ends: two steps per line.
    Xorshift64Jump *jump = new Xorshift64Jump;
    xorshift64_jump_prepare(jump);
    for (u64 f = 0; f < file_count; f += 1) {
        files[f].seed = xorshift64_jump(jump, seed, 2 * line_count * f);
        files[f].line_count = line_count;
    }
    delete jump;
    std::vector<std::thread> threads;
    for (RefusalFile &file : files) threads.emplace_back(refusal_file_run, &file);
    for (std::thread &thread : threads) thread.join();
    u64 refused = 0;
    for (u64 f = 0; f < file_count; f += 1) {
        printf("file %llu: %u of %u stations refused, smallest margin %.2f\n", (unsigned long long)f,
               files[f].refused, station_count, files[f].smallest_margin);
        refused += files[f].refused;
    }
    printf("%llu of %llu stations refused in all\n", (unsigned long long)refused,
           (unsigned long long)(file_count * station_count));

    // The certificate's own cost, over the stations of the first file.
    const u32 rounds = 20000;
    u64 certain = 0;
    double start = refusal_now();
    for (u32 round = 0; round < rounds; round += 1) {
        for (const RefusalStation &station : files[0].stations) {
            u64 magnitude = mean_certificate_magnitude(station.min_tenths, station.max_tenths);
            certain += mean_certificate_for(station.sum_tenths + (round & 1), station.count, magnitude).certain;
        }
    }
    double seconds = refusal_now() - start;
    printf("%.1f ns per certificate (%llu certain)\n", seconds * 1e9 / ((double)rounds * station_count),
           (unsigned long long)certain);
    return 0;
}
