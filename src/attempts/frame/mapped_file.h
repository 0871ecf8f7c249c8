// The input file, opened and mapped whole and read-only, for any attempt. An
// attempt reads it in the view, or copies pieces of it by offset into buffers
// of its own (mapped_file_read); the mapping costs nothing until its pages are
// touched, so an attempt that reads by offset still has the view for its rare
// paths, and the names it keeps point into the view.
#pragma once

#include "../../platform/console.h"

struct MappedFile {
    PlatformHandle file;
    // 0 for bytes that are already in memory (the tests'): then there is no
    // file, and reads by offset copy from the view.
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

// Copies the count bytes at the offset (within the file's size) into `into`:
// from the file by offset, or from the view when there is no file. A read that
// fails, or finds the file shorter than it was (another program cut it), ends
// the process as a lost page of the view does.
void mapped_file_read(const MappedFile *file, u64 offset, u8 *into, u64 count);
