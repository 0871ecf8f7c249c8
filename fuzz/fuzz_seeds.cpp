// stationbench_fuzz_seeds FOLDER
//
// Writes the differential fixtures of up to 4 KiB, and a few seeded random
// inputs, into FOLDER as the fuzzer's seed corpus, one file each, named by
// number. fuzz/corpus is made with it.
#include <stdio.h>
#include <sys/auxv.h>

#include <string>

#include "differential_fixtures.h"
#include "platform/linux_process.h"

static bool seeds_write(const std::string &path, const std::string &bytes) {
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: stationbench_fuzz_seeds FOLDER\n");
        return 2;
    }
    linux_process.page_size = getauxval(AT_PAGESZ);
    std::string folder = argv[1];
    unsigned written = 0;
    for (const DifferentialFixture &fixture : differential_fixtures()) {
        if (fixture.bytes.empty() || fixture.bytes.size() > 4096) continue;
        char name[32];
        snprintf(name, sizeof(name), "/fixture-%03u", written);
        if (!seeds_write(folder + name, fixture.bytes)) {
            perror(name);
            return 1;
        }
        written += 1;
    }
    for (u64 seed = 1; seed <= 16; seed += 1) {
        char name[32];
        snprintf(name, sizeof(name), "/random-%02llu", (unsigned long long)seed);
        if (!seeds_write(folder + name, differential_random_input(seed, 64 * seed))) {
            perror(name);
            return 1;
        }
    }
    printf("%u fixtures and 16 random inputs written to %s\n", written, folder.c_str());
    return 0;
}
