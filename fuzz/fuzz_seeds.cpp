// stationbench_fuzz_seeds FOLDER
//
// Writes the differential fixtures that the fuzzer could take as inputs (up
// to FUZZ_SEEDS_BYTES_LIMIT, its -max_len in fuzz/run.sh), and a few seeded
// random inputs, into FOLDER as the fuzzer's seed corpus, one file each. A
// file is named by a hash of its bytes, so that an unchanged input keeps its
// name when the fixture table changes elsewhere; the seeds that an earlier
// run wrote (fixture-* and random-*) are removed first, so that none is left
// of a fixture that has changed or gone. fuzz/corpus is made with it.
#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "differential_fixtures.h"
#include "platform/linux_process.h"

enum : u64 {
    FUZZ_SEEDS_BYTES_LIMIT = 70000,
    FUZZ_SEEDS_RANDOM_COUNT = 16,
};

static bool seeds_write(const std::string &path, const std::string &bytes) {
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

// FNV-1a, 64 bits: names, not security.
static u64 seeds_hash(const std::string &bytes) {
    u64 hash = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

static std::string seeds_name(const char *kind, const std::string &bytes) {
    char name[48];
    snprintf(name, sizeof(name), "/%s-%016llx", kind, (unsigned long long)seeds_hash(bytes));
    return name;
}

static bool seeds_is_ours(const char *name) {
    return strncmp(name, "fixture-", 8) == 0 || strncmp(name, "random-", 7) == 0;
}

// The seeds of an earlier run; other files stay.
static bool seeds_remove_earlier(const std::string &folder) {
    DIR *directory = opendir(folder.c_str());
    if (!directory) return false;
    std::vector<std::string> earlier;
    while (dirent *entry = readdir(directory)) {
        if (seeds_is_ours(entry->d_name)) earlier.push_back(folder + "/" + entry->d_name);
    }
    closedir(directory);
    for (const std::string &path : earlier) {
        if (unlink(path.c_str()) != 0) return false;
    }
    return true;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: stationbench_fuzz_seeds FOLDER\n");
        return 2;
    }
    linux_process.page_size = getauxval(AT_PAGESZ);
    std::string folder = argv[1];
    if (!seeds_remove_earlier(folder)) {
        perror(folder.c_str());
        return 1;
    }
    std::set<std::string> written;
    for (const DifferentialFixture &fixture : differential_fixtures()) {
        if (fixture.bytes.empty() || fixture.bytes.size() > FUZZ_SEEDS_BYTES_LIMIT) continue;
        // Two fixtures of the same bytes are one seed.
        std::string name = seeds_name("fixture", fixture.bytes);
        if (!seeds_write(folder + name, fixture.bytes)) {
            perror(name.c_str());
            return 1;
        }
        written.insert(name);
    }
    for (u64 seed = 1; seed <= FUZZ_SEEDS_RANDOM_COUNT; seed += 1) {
        std::string bytes = differential_random_input(seed, 64 * seed);
        std::string name = seeds_name("random", bytes);
        if (!seeds_write(folder + name, bytes)) {
            perror(name.c_str());
            return 1;
        }
    }
    printf("%zu fixtures and %u random inputs written to %s\n", written.size(), (unsigned)FUZZ_SEEDS_RANDOM_COUNT,
           folder.c_str());
    return 0;
}
