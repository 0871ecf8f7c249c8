#include "mapped_file.h"

#include "../../platform/console.h"

MappedFile mapped_file_open(FileName name) {
    MappedFile file = {};
    file.file = platform_file_open_read(name.path);
    if (file.file == PLATFORM_INVALID_HANDLE) fatal_file_last_error(name);
    if (!platform_file_size(file.file, &file.size)) fatal_file_last_error(name);
    // An empty file is refused here: the system maps no file of length zero.
    file.mapping = platform_mapping_create(file.file, file.size);
    if (file.mapping == 0 || file.mapping == PLATFORM_INVALID_HANDLE) fatal_file_last_error(name);
    file.view = platform_mapping_view(file.mapping, file.size);
    if (!file.view) fatal_file_last_error(name);
    file.offset = 0;
    fatal_viewed_file = name;
    return file;
}

void mapped_file_close(MappedFile *file) {
    fatal_viewed_file = FileName{0, 0};
    platform_mapping_unview(file->view, file->size);
    platform_mapping_close(file->mapping);
    platform_file_close(file->file);
}

void mapped_file_read(const MappedFile *file, u64 offset, u8 *into, u64 count) {
    if (file->mapping == 0) {
        __builtin_memcpy(into, file->view + offset, count);
        return;
    }
    // The system may read less than asked; a read of a regular file stops
    // short only at its end.
    while (count > 0) {
        u32 asked = count < (1u << 30) ? (u32)count : (1u << 30);
        u32 read = 0;
        if (!platform_file_read_at(file->file, into, asked, offset, &read)) fatal_file_last_error(fatal_viewed_file);
        into += read;
        offset += read;
        count -= read;
    }
}
