// The rows of the attempt registry that a test is about, chosen by their
// fields, so that a new attempt is tested wherever its row says it belongs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/attempt_registry.h"

// The attempts that do not add every reading in file order: they read the
// file in chunks into tables of their own with exact sums, and read it again
// in order where those cannot give Attempt 01's result line. None fails the
// test that asked, which would test nothing.
inline std::vector<const Attempt *> registry_chunk_attempts() {
    std::vector<const Attempt *> attempts;
    for (u32 index = 0; index < attempt_registry_size; index += 1) {
        if (!attempt_registry[index].adds_in_file_order) attempts.push_back(&attempt_registry[index]);
    }
    if (attempts.empty()) ADD_FAILURE() << "no attempt of the registry reads in chunks";
    return attempts;
}

inline std::string registry_label(const Attempt *attempt) {
    return std::string((const char *)attempt->label.bytes, attempt->label.count);
}
