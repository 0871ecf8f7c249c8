// A file that takes the place of another only once it is whole: written beside
// it under a temporary name, and renamed over it at the end, so that the named
// file is always the old one or the new one, never a part of either. generate
// writes measurements.txt this way, and the benchmark its exports.
#pragma once

#include "../memory/arena.h"
#include "../platform/console.h"

// The temporary name is the replaced file's with this after it: one rename
// within the folder puts the whole file in place, under a name that nothing
// reads. A partial file that a kill leaves is emptied by the next writer.
extern const char replacement_partial_suffix[];

struct ReplacementFile {
    // The file replaced: the given name's final target through symbolic links
    // (platform_file_final_name), so that a link stays a link and the new file
    // lands where it leads. Messages name it when the given name is named.
    FileName target;
    FileName partial;  // beside target, where the bytes go
    PlatformHandle handle;
};

// Makes the partial file for the file named, before any of it is written:
// what would keep the new file from its place (a folder, a file of another
// kind, no permission) ends the process now naming the file, and so does a
// partial file that cannot be made, named itself. From then on every end of
// the process but replacement_file_finish removes the partial file: a failed
// write, any other fatal error, a stop (platform_file_discard_on_exit).
ReplacementFile replacement_file_begin(Arena *arena, FileName name);

// Puts the whole partial file in the target's place and closes it; a failure
// ends the process naming the target, with the partial file removed. A stop
// that comes between leaves the finished file under its partial name, as a
// kill does.
void replacement_file_finish(ReplacementFile *file);
