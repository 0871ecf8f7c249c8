// The unit tests start through the C library, so they hand the platform
// backend what the tool's own start-up would: the page size, the arguments and
// the program headers, from which threads get their thread-local blocks, and
// the same signal set-up.
#include <gtest/gtest.h>
#include <sys/auxv.h>

#include "platform/linux_process.h"
#include "platform/linux_signals.h"

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    // After GoogleTest has taken its own flags out of the vector.
    linux_process.page_size = getauxval(AT_PAGESZ);
    linux_process_read_program_headers((const void *)getauxval(AT_PHDR), getauxval(AT_PHNUM));
    linux_process.argument_count = (u32)argc;
    linux_process.arguments = argv;
    linux_signals_init();
    return RUN_ALL_TESTS();
}
