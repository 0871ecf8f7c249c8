#include "chunk_merge.h"

#include "mean_certificate.h"

enum : u32 {
    // How many stations ahead the merge asks for a table's stations, and half
    // as many for their names.
    CHUNK_MERGE_AHEAD = 16,
};

struct ChunkMerged {
    s128 sum_tenths;
    StringSlice name;
    u32 hash;
    u64 count;
    u64 first_position;
    f64 min;
    u64 min_position;
    f64 max;
    u64 max_position;
    s64 min_tenths;
    s64 max_tenths;
};

static void chunk_merge_into(ChunkMerged *merged, const ChunkStation *station) {
    merged->sum_tenths += station->sum_tenths;
    merged->count += station->count;
    if (station->first_position < merged->first_position) merged->first_position = station->first_position;
    if (station->min < merged->min ||
        (station->min == merged->min && station->min_position < merged->min_position)) {
        merged->min = station->min;
        merged->min_position = station->min_position;
        merged->min_tenths = station->min_tenths;
    }
    if (station->max > merged->max ||
        (station->max == merged->max && station->max_position < merged->max_position)) {
        merged->max = station->max;
        merged->max_position = station->max_position;
        merged->max_tenths = station->max_tenths;
    }
}

// Sorts the indices by first appearance: a heap sort, in place, with no
// allocation and no recursion whatever the number of names.
static void chunk_merge_sift_down(u32 *order, const ChunkMerged *merged, u32 root, u32 count) {
    for (;;) {
        u32 child = root * 2 + 1;
        if (child >= count) return;
        if (child + 1 < count && merged[order[child + 1]].first_position > merged[order[child]].first_position) {
            child += 1;
        }
        if (merged[order[child]].first_position <= merged[order[root]].first_position) return;
        u32 swap = order[root];
        order[root] = order[child];
        order[child] = swap;
        root = child;
    }
}

static void chunk_merge_sort_by_first_position(u32 *order, const ChunkMerged *merged, u32 count) {
    for (u32 root = count / 2; root-- > 0;) chunk_merge_sift_down(order, merged, root, count);
    for (u32 last = count; last-- > 1;) {
        u32 swap = order[0];
        order[0] = order[last];
        order[last] = swap;
        chunk_merge_sift_down(order, merged, 0, last);
    }
}

bool chunk_merge(Arena *arena, const ChunkTable *tables, u32 table_count, StationMap *result) {
    u32 total = 0;
    for (u32 t = 0; t < table_count; t += 1) total += tables[t].station_count;
    if (total == 0) return true;
    // Names looked up by djb2 in a table of at least twice as many entries.
    u32 lookup_size = 1;
    while (lookup_size < total * 2) lookup_size *= 2;
    u32 *lookup = (u32 *)arena_push(arena, sizeof(u32) * lookup_size);
    __builtin_memset(lookup, 0xFF, sizeof(u32) * lookup_size);
    ChunkMerged *merged = (ChunkMerged *)arena_push(arena, sizeof(ChunkMerged) * total);
    u32 merged_count = 0;
    for (u32 t = 0; t < table_count; t += 1) {
        const ChunkTable *table = &tables[t];
        for (u32 i = 0; i < table->station_count; i += 1) {
            // The tables were written on other processors: without asking
            // ahead, the loop waits for each station's lines and then its
            // name's in turn.
            if (i + CHUNK_MERGE_AHEAD < table->station_count) {
                const u8 *ahead = (const u8 *)&table->stations[table->occupied[i + CHUNK_MERGE_AHEAD]];
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + sizeof(ChunkStation) - 1);
                __builtin_prefetch(table->stations[table->occupied[i + CHUNK_MERGE_AHEAD / 2]].name.bytes);
            }
            u32 slot_number = table->occupied[i];
            const ChunkStation *station = &table->stations[slot_number];
            u32 hash = hash_station_name(station->name);
            u32 at = hash & (lookup_size - 1);
            while (lookup[at] != ~0u && !slices_equal(merged[lookup[at]].name, station->name)) {
                at = (at + 1) & (lookup_size - 1);
            }
            if (lookup[at] == ~0u) {
                lookup[at] = merged_count;
                ChunkMerged *fresh = &merged[merged_count];
                merged_count += 1;
                *fresh = {};
                fresh->name = station->name;
                fresh->hash = hash;
                fresh->first_position = station->first_position;
                fresh->min = station->min;
                fresh->min_position = station->min_position;
                fresh->max = station->max;
                fresh->max_position = station->max_position;
                fresh->min_tenths = station->min_tenths;
                fresh->max_tenths = station->max_tenths;
            }
            chunk_merge_into(&merged[lookup[at]], station);
        }
    }
    u32 *order = lookup;
    for (u32 i = 0; i < merged_count; i += 1) order[i] = i;
    chunk_merge_sort_by_first_position(order, merged, merged_count);
    u32 kept = merged_count < STATION_MAP_CAPACITY ? merged_count : STATION_MAP_CAPACITY;
    // Every station's text first: one that is not certain sends the file to
    // the in-order scan, and the table stays empty for it.
    f64 *sums = (f64 *)arena_push(arena, sizeof(f64) * kept);
    for (u32 i = 0; i < kept; i += 1) {
        const ChunkMerged *station = &merged[order[i]];
        MeanCertificate certificate = mean_certificate_for(
            station->sum_tenths, station->count, mean_certificate_magnitude(station->min_tenths, station->max_tenths));
        if (!certificate.certain) return false;
        sums[i] = certificate.sum;
    }
    for (u32 i = 0; i < kept; i += 1) {
        const ChunkMerged *station = &merged[order[i]];
        // In order of first appearance each name claims the slot that Attempt
        // 01 gave it, since the names before it hold the same slots as there.
        StationStats *stats = station_map_upsert_wrapped(result, &station->name, station->hash, 0.0);
        stats->count = station->count;
        stats->sum = sums[i];
        stats->min = station->min;
        stats->max = station->max;
    }
    return true;
}
