// FNV-1a over bytes, 64 bits: the digest of the tests that compare a large
// output, or a whole table, with a value taken once.
#pragma once

#include <stdint.h>

#include <string>

static inline uint64_t test_digest(const std::string &bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}
