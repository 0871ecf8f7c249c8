// The inputs that every attempt must read as Attempt 01 reads them: one table of
// fixtures for every malformed case and every boundary of the fast paths, and
// seeded random inputs. The differential tests run them all; the fuzzer's seed
// corpus starts from them.
#pragma once

#include <string>
#include <vector>

#include "platform/base_types.h"

struct DifferentialFixture {
    std::string what;
    std::string bytes;
};

std::vector<DifferentialFixture> differential_fixtures();

// A random input of up to about `size_limit` bytes: lines of well-formed and
// malformed names and temperatures mixed, the same for the same seed.
std::string differential_random_input(u64 seed, u64 size_limit);

// `count` lines of the names stem + 0, stem + 1, ... in order, each with the
// reading `temperature`.
std::string fixture_numbered_names(const std::string &stem, u32 count, const char *temperature);

// The first `count` names of 38 bytes, the stem and six letters, that share
// their first 32 bytes, their length and so their home slot, and their second
// slot in the fast attempts' tables too (one in 8192 tails): found by search.
std::vector<std::string> fixture_chained_names(u32 count);
