// On Linux a lock goes with the descriptor alone, so a mapping left behind
// does not keep a writer out: the process's own tables show it instead.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "bench/attempt_registry.h"
#include "generate/station_table.h"
#include "platform/platform.h"
#include "temp_folder.h"

// The kernel's list of this process's mappings, one per line, with the path of the file behind
// each. It is read to the end of the stream because files under /proc report a size of 0.
static std::string attempt_contract_maps() {
    std::ifstream in("/proc/self/maps");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The count takes in ".", ".." and the descriptor that opendir itself holds, so only the
// difference between two calls means anything.
static u32 attempt_contract_descriptors() {
    u32 count = 0;
    DIR *folder = opendir("/proc/self/fd");
    if (!folder) return 0;
    while (readdir(folder)) count += 1;
    closedir(folder);
    return count;
}

TEST(AttemptContractLinux, NoMappingOrDescriptorOutlivesTheAttempt) {
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\nb;2.0\n");
    // The kernel lists mappings by absolute path with symbolic links resolved, so an unresolved
    // path might never match. realpath allocates the result here, hence the free.
    char *resolved = realpath(folder.file("measurements.txt").c_str(), nullptr);
    ASSERT_NE(resolved, nullptr);
    std::string path = resolved;
    free(resolved);
    WorkingFolder working_folder(folder.path);
    Arena *arena = arena_create(1ull << 30, 8192, 32);
    for (u32 index = 0; index < attempt_registry_size; index += 1) {
        SCOPED_TRACE(index);
        // Counted afresh for each attempt, so a descriptor left by one is not held against the
        // next.
        u32 descriptors = attempt_contract_descriptors();
        AttemptTimings timings = {};
        attempt_frame_run(arena, &timings, 1, attempt_registry[index].work, measurements_file);
        EXPECT_EQ(attempt_contract_maps().find(path), std::string::npos);
        EXPECT_EQ(attempt_contract_descriptors(), descriptors);
    }
    platform_memory_release(arena, arena->reserved);
}
