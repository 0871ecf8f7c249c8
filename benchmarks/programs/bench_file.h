// The kernel benches time their kernels on a file read into memory first, so
// that no page fault of a mapping counts.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include "platform/base_types.h"

// The whole file in memory from malloc, or null after a message on standard error.
static inline u8 *bench_read_file(const char *name, u64 *size) {
    FILE *input = fopen(name, "rb");
    if (!input) {
        perror(name);
        return nullptr;
    }
    fseek(input, 0, SEEK_END);
    *size = (u64)ftell(input);
    fseek(input, 0, SEEK_SET);
    u8 *bytes = (u8 *)malloc(*size);
    if (!bytes || fread(bytes, 1, *size, input) != *size) {
        fprintf(stderr, "cannot read %s\n", name);
        fclose(input);
        return nullptr;
    }
    fclose(input);
    return bytes;
}
