#include "replacement_file.h"

#include "../memory/format.h"

const char replacement_partial_suffix[] = ".partial";

ReplacementFile replacement_file_begin(Arena *arena, FileName name) {
    ReplacementFile file;
    char *buffer = (char *)arena_push(arena, PLATFORM_FILE_NAME_CAPACITY);
    const char *target = platform_file_final_name(name.path, buffer);
    if (!target) fatal_file_last_error(name);
    file.target = FileName{target, name.named};
    file.partial = FileName{(const char *)format_to_arena(arena, "%s%s", target, replacement_partial_suffix).bytes,
                            name.named};
    // Refused with the code that creating the file itself would meet.
    if (!platform_file_replaceable(target)) fatal_file_last_error(file.target);
    // Its lock refuses a second writer of the same file while this one writes.
    file.handle = platform_file_create(file.partial.path);
    if (file.handle == PLATFORM_INVALID_HANDLE) fatal_file_last_error(file.partial);
    platform_file_discard_on_exit(file.handle, file.partial.path);
    return file;
}

void replacement_file_finish(ReplacementFile *file) {
    platform_file_discard_on_exit(file->handle, 0);
    if (!platform_file_replace(file->handle, file->partial.path, file->target.path)) {
        fatal_file_last_error(file->target);
    }
    file->handle = PLATFORM_INVALID_HANDLE;
}
