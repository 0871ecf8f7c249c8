// Coverage-guided fuzzing of every attempt against Attempt 01: each input goes,
// as a whole measurements file, right against an inaccessible page and through
// every registered attempt in every shape of its row and at every kernel level
// this processor supports (differential.h). A difference in the result line, a
// read outside the bytes or any sanitizer report ends the run, and libFuzzer
// saves the input.
#include <stdio.h>
#include <sys/auxv.h>

#include <string>

#include "differential.h"
#include "platform/linux_process.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    (void)argc;
    (void)argv;
    // What the tool's own start-up would hand the platform backend: the page
    // size, and the program headers, from which Attempt 03's threads get their
    // thread-local blocks.
    linux_process.page_size = getauxval(AT_PAGESZ);
    linux_process_read_program_headers((const void *)getauxval(AT_PHDR), getauxval(AT_PHNUM));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string input((const char *)data, size);
    std::vector<std::string> differences = differential_check(input);
    if (differences.empty()) return 0;
    for (const std::string &difference : differences) fprintf(stderr, "%s\n", difference.c_str());
    __builtin_trap();
}
