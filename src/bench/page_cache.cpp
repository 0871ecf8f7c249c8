#include "page_cache.h"

#include "../memory/format.h"
#include "../platform/platform.h"

#define MODE_WORD(text) {(const u8 *)(text), (u32)(sizeof(text) - 1)}

const StringSlice page_cache_mode_words[PAGE_CACHE_MODE_COUNT] = {
    MODE_WORD("as-is"),
    MODE_WORD("large"),
    MODE_WORD("small"),
    MODE_WORD("cold"),
};

enum : u32 {
    // With readahead on, the system reads ahead of the reads in large folios,
    // which grow as the window grows. Reads of 128 KiB, as cat makes them,
    // leave more of the file in them than larger reads, which the system
    // brings in partly without its window (on a file of 20,000,000 lines:
    // 99.8% of the pages in large folios, 99.2% with 1 MiB reads, 93.9% with
    // 8 MiB).
    PAGE_CACHE_LARGE_READ_BYTES = 128u << 10,
    // With readahead off, each read brings in its own pages, one folio of a
    // single page each, whatever the size of the read.
    PAGE_CACHE_SMALL_READ_BYTES = 1u << 20,
};

PageCacheState page_cache_state_of(PlatformHandle file, u64 size, bool folios) {
    PageCacheState state = {};
    state.file_bytes = size;
    state.known = platform_file_cached_bytes(file, size, &state.cached_bytes);
    if (folios) {
        state.folios_known = platform_file_cached_large_pages(file, size, PAGE_CACHE_SAMPLE_STEP, &state.folio_sampled,
                                                              &state.folio_large);
    }
    return state;
}

bool page_cache_mode_available(PageCacheMode mode) { return mode == PAGE_CACHE_AS_IS || platform_file_cache_control(); }

// The whole file read once through the handle, as its advice says, into a
// buffer that is thrown away.
static void page_cache_read_whole(Arena *arena, PlatformHandle handle, FileName file, u64 size, u32 read_bytes) {
    ArenaScratch scratch = arena_scratch_begin(arena);
    u8 *buffer = (u8 *)arena_push(arena, read_bytes);
    for (u64 offset = 0; offset < size;) {
        u64 left = size - offset;
        u32 read = 0;
        if (!platform_file_read_at(handle, buffer, left < read_bytes ? (u32)left : read_bytes, offset, &read)) {
            fatal_file_last_error(file);
        }
        offset += read;
    }
    arena_scratch_end(scratch);
}

// A share in tenths of a percent, rounded down, so that 100.0% means all.
static StringSlice page_cache_share(Arena *arena, u64 part, u64 whole) {
    u64 tenths = whole == 0 ? 1000 : part * 1000 / whole;
    return format_to_arena(arena, "%llu.%llu%%", (unsigned long long)(tenths / 10), (unsigned long long)(tenths % 10));
}

static StringSlice page_cache_cached_text(Arena *arena, const PageCacheState *state) {
    if (!state->known) return SLICE_LITERAL("cached share unknown");
    StringSlice share = page_cache_share(arena, state->cached_bytes, state->file_bytes);
    return format_to_arena(arena, "%.*s cached", (int)share.count, (const char *)share.bytes);
}

static StringSlice page_cache_folio_text(Arena *arena, const PageCacheState *state) {
    if (!state->folios_known) return SLICE_LITERAL("in large folios: unknown");
    if (state->folio_sampled == 0) return SLICE_LITERAL("in large folios: none cached");
    StringSlice share = page_cache_share(arena, state->folio_large, state->folio_sampled);
    return format_to_arena(arena, "in large folios: %.*s of the cached pages", (int)share.count,
                           (const char *)share.bytes);
}

void page_cache_before_run(Arena *arena, PageCacheMode mode, FileName file, u32 run_number) {
    if (mode == PAGE_CACHE_AS_IS) return;
    if (mode != PAGE_CACHE_COLD && run_number != 0) return;
    PlatformHandle handle = platform_file_open_read(file.path);
    if (handle == PLATFORM_INVALID_HANDLE) return;
    u64 size = 0;
    if (!platform_file_size(handle, &size)) fatal_file_last_error(file);
    ArenaScratch scratch = arena_scratch_begin(arena);
    if (!platform_file_advise(handle, PLATFORM_FILE_DROP_CACHED)) fatal_file_last_error(file);
    // What the drop left: pages that a process maps or has dirtied.
    u64 kept = 0;
    u32 kept_known = platform_file_cached_bytes(handle, size, &kept);
    StringSlice done = SLICE_LITERAL("");
    if (mode == PAGE_CACHE_LARGE) {
        if (!platform_file_advise(handle, PLATFORM_FILE_READ_AHEAD)) fatal_file_last_error(file);
        page_cache_read_whole(arena, handle, file, size, PAGE_CACHE_LARGE_READ_BYTES);
        done = SLICE_LITERAL(", then read it back in 128 KiB reads with readahead");
    } else if (mode == PAGE_CACHE_SMALL) {
        if (!platform_file_advise(handle, PLATFORM_FILE_READ_EXACT)) fatal_file_last_error(file);
        page_cache_read_whole(arena, handle, file, size, PAGE_CACHE_SMALL_READ_BYTES);
        done = SLICE_LITERAL(", then read it back with readahead off, in single 4 KiB pages");
    }
    StringSlice stayed = SLICE_LITERAL("");
    if (kept_known && kept != 0) {
        StringSlice share = page_cache_share(arena, kept, size);
        stayed = format_to_arena(arena,
                                 " (%.*s stayed cached: pages that another process maps or has dirtied are not "
                                 "dropped)",
                                 (int)share.count, (const char *)share.bytes);
    }
    PageCacheState state = page_cache_state_of(handle, size, true);
    platform_file_close(handle);
    StringSlice cached = page_cache_cached_text(arena, &state);
    StringSlice folios = page_cache_folio_text(arena, &state);
    console_write_error(format_to_arena(
        arena, "Page cache %.*s: dropped the cached pages of %s%.*s%.*s; now %.*s, %.*s.\n",
        (int)page_cache_mode_words[mode].count, (const char *)page_cache_mode_words[mode].bytes, file.path,
        (int)stayed.count, (const char *)stayed.bytes, (int)done.count, (const char *)done.bytes, (int)cached.count,
        (const char *)cached.bytes, (int)folios.count, (const char *)folios.bytes));
    arena_scratch_end(scratch);
}
