// stationbench_make_colliding_names [LINES [NAMES [early | chained]]]
//
// Writes measurements.txt in the current folder: LINES lines (default 700,000)
// of NAMES names (default 500, at most 10,000) that share their first 8 bytes
// and their length, "Station_" and four digits, so that the fast attempts'
// tables, whose home slot hashes the first 8 bytes and the length, send them
// all to one home slot. With "early" the digits come first ("0042_Station"):
// the same names' bytes but in their own home slots, the case to compare with.
// With "chained" the names are of 38 bytes that share their first 32, and are
// picked by a search (about one in 8,192 tails) so that their second slots
// (station_key_second_slot) meet too, those of the differential fixtures
// (fixture_chained_names), and the first name's readings are 1.0
// and 1.1 by turns, an even count of them, so that its mean lies exactly
// halfway between two printed tenths: the attempts that read in pieces then
// read the whole file again in order.
// Each line's name and temperature (the generator's forms, -99.9 to 99.9) are
// drawn from xorshift64 from a fixed seed, so the file is the same every time.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "differential_fixtures.h"
#include "generate/generator.h"

static bool colliding_number(const char *text, unsigned long long *value) {
    char *end = nullptr;
    errno = 0;
    *value = strtoull(text, &end, 0);
    return end != text && *end == '\0' && errno == 0 && text[0] != '-';
}

int main(int argc, char **argv) {
    unsigned long long line_count = 700000, name_count = 500;
    bool early = argc == 4 && strcmp(argv[3], "early") == 0;
    bool chained = argc == 4 && strcmp(argv[3], "chained") == 0;
    bool usable = argc <= 4 && (argc < 2 || colliding_number(argv[1], &line_count)) &&
                  (argc < 3 || colliding_number(argv[2], &name_count)) && (argc < 4 || early || chained) &&
                  name_count >= 1 && name_count <= 10000;
    if (!usable) {
        fprintf(stderr, "usage: stationbench_make_colliding_names [LINES [NAMES [early | chained]]]\n");
        return 2;
    }
    std::vector<std::string> names;
    if (chained) {
        names = fixture_chained_names((u32)name_count);
    } else {
        for (unsigned long long i = 0; i < name_count; i += 1) {
            char name[16];
            snprintf(name, sizeof(name), early ? "%04llu_Station" : "Station_%04llu", i);
            names.push_back(name);
        }
    }
    FILE *file = fopen("measurements.txt", "wb");
    if (!file) {
        perror("measurements.txt");
        return 1;
    }
    u64 state = 1;
    unsigned long long halfway_lines = 0;
    for (unsigned long long line = 0; line < line_count; line += 1) {
        state = xorshift64_step(state);
        u64 name = state % name_count;
        state = xorshift64_step(state);
        long tenths = (long)(state % 1999) - 999;
        if (chained) {
            // The last line evens the first name's count.
            if (line + 1 == line_count && halfway_lines % 2 == 1) name = 0;
            if (name == 0) tenths = 10 + (long)(halfway_lines++ % 2);
        }
        long magnitude = tenths < 0 ? -tenths : tenths;
        fprintf(file, "%s;%s%ld.%ld\n", names[name].c_str(), tenths < 0 ? "-" : "", magnitude / 10, magnitude % 10);
    }
    if (fclose(file) != 0) {
        perror("measurements.txt");
        return 1;
    }
    printf("%llu lines of %llu names written to measurements.txt\n", line_count, name_count);
    return 0;
}
