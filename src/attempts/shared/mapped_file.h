// The input file, opened and mapped whole and read-only, for any attempt.
#pragma once

#include "../../platform/console.h"

struct MappedFile {
    PlatformHandle file;
    PlatformHandle mapping;
    const u8 *view;
    u64 size;    // bytes of the file, all of them mapped
    u64 offset;  // the scan cursor
};

// Opens and maps the whole file read-only; every failure ends the process,
// with the file's path in the message when it is named. Until the close, a
// page of the view that is lost names it too.
MappedFile mapped_file_open(FileName name);
void mapped_file_close(MappedFile *file);
