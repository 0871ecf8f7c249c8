// The Windows backend asks the system for everything itself, so the unit tests
// need no start-up of their own.
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
