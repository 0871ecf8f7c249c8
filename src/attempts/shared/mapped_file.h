// The input file, opened and mapped whole and read-only, for any attempt.
#pragma once

#include "../../platform/platform.h"

struct MappedFile {
    PlatformHandle file;
    PlatformHandle mapping;
    const u8 *view;
    u64 size;    // bytes of the file, all of them mapped
    u64 offset;  // the scan cursor
};

// Opens and maps the whole file read-only; every failure ends the process.
MappedFile mapped_file_open(const char *name);
void mapped_file_close(MappedFile *file);
