// Coverage-guided fuzzing of every attempt against Attempt 01: each input goes,
// as a whole measurements file, right against an inaccessible page and through
// every registered attempt, in one placement, and one shape and one kernel
// level this processor supports of each attempt's row, that a hash of the
// input chooses (differential_plan_for_fuzzing), so that a saved input runs the
// same way again; with STATIONBENCH_FUZZ_EVERY_WAY=1 in both placements and
// every shape at every level, as the differential tests run it. A difference in the result line, a
// read outside the bytes or any sanitizer report ends the run, and libFuzzer
// saves the input.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>

#include <string>

#include "differential.h"
#include "platform/linux_process.h"

static bool fuzzer_every_way;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    (void)argc;
    (void)argv;
    // What the tool's own start-up would hand the platform backend: the page
    // size, and the program headers, from which Attempt 03's threads get their
    // thread-local blocks.
    linux_process.page_size = getauxval(AT_PAGESZ);
    linux_process_read_program_headers((const void *)getauxval(AT_PHDR), getauxval(AT_PHNUM));
    const char *every_way = getenv("STATIONBENCH_FUZZ_EVERY_WAY");
    fuzzer_every_way = every_way && strcmp(every_way, "1") == 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string input((const char *)data, size);
    DifferentialPlan plan = fuzzer_every_way ? differential_plan_every_way()
                                             : differential_plan_for_fuzzing((const u8 *)input.data(), input.size());
    std::vector<std::string> differences = differential_run(input, &plan);
    if (differences.empty()) return 0;
    for (const std::string &difference : differences) fprintf(stderr, "%s\n", difference.c_str());
    __builtin_trap();
}
