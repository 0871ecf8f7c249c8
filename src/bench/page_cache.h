// How the page cache holds the file that the attempts read, which moves their
// times more than most changes to them do: seen before each measured run, and
// set before the runs when a command is asked to (--page-cache).
#pragma once

#include "../memory/arena.h"
#include "../platform/console.h"

enum PageCacheMode : u32 {
    PAGE_CACHE_AS_IS,  // left as it is
    PAGE_CACHE_LARGE,  // dropped, then read back with readahead: large folios
    PAGE_CACHE_SMALL,  // dropped, then read back with readahead off: 4 KiB pages
    PAGE_CACHE_COLD,   // dropped before every run
    PAGE_CACHE_MODE_COUNT,
};

// The modes' words on the command line and in the exports, by mode.
extern const StringSlice page_cache_mode_words[PAGE_CACHE_MODE_COUNT];

// Every PAGE_CACHE_SAMPLE_STEP-th cached page is looked at for the large-folio share.
enum : u64 { PAGE_CACHE_SAMPLE_STEP = 64 };

// How much of the file the page cache holds, and in what pages.
struct PageCacheState {
    u32 known;         // 0: the system did not tell the cached share
    u64 cached_bytes;  // of the file's bytes, by whole pages
    u64 file_bytes;    // the file's size then
    u32 folios_known;  // 0: the large-folio share is unknown
    u64 folio_sampled;
    u64 folio_large;   // of the sampled cached pages, those in large folios
};

// The state of the open file of that size, no page of it read in; the
// large-folio share only when asked for, as it takes a look at every
// PAGE_CACHE_SAMPLE_STEP-th page (0.6 s for 13.8 GB).
PageCacheState page_cache_state_of(PlatformHandle file, u64 size, bool folios);

// Whether this system can set the mode's state: as-is always.
bool page_cache_mode_available(PageCacheMode mode);

// Sets the state that the mode asks for before the command's run of that
// number (counted over all the command's runs, warm-ups included, from 0):
// large and small before run 0, cold before every run, as-is never. What was
// done and what resulted goes to standard error in one line. A file that
// cannot be opened is left to the attempt, which says why; a failing read or
// drop ends the process naming the file.
void page_cache_before_run(Arena *arena, PageCacheMode mode, FileName file, u32 run_number);
