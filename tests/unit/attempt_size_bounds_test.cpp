// The bounds that the fast attempts' sizes rest on, each reached by an input
// made for it: a chunk of an attempt that reads in chunks, at its largest and
// full of the shortest lines of one station, counts its lines up to the last
// bit of a running word's count; a span of the in-order scan (Attempt 02) full of the shortest
// fast lines fills the notes of its second cursor to their bound. The inputs
// are large, so each test runs the one attempt concerned and compares it with
// Attempt 01, rather than going through every shape of the differential suite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attempts/attempt_01/attempt_01.h"
#include "attempts/chunks/chunk_workers.h"
#include "attempts/keys/chunk_temperatures.h"
#include "attempts/scan/scan_kernel.h"
#include "differential.h"
#include "platform/platform.h"
#include "registry_rows.h"

// The shortest lines that the fast ways take: a one-byte name, ";", a text of
// the form d.d and the line feed.
static const char *const SHORTEST_LINES[] = {"a;1.0\n", "a;7.0\n", "a;3.0\n", "a;9.0\n", "a;2.0\n", "a;5.0\n"};
enum : u64 { SHORTEST_LINE_BYTES = 6 };

// The same stations in the same slots, with the same counts and the same bits
// of sum, minimum and maximum. The readings are whole numbers, so Attempt 01's
// double sum is exact too, and so is the sum that Attempt 03 places for a mean
// it is certain of: the bits must agree even for it.
static void expect_same_stations(const StationMap *expected, const StationMap *actual) {
    EXPECT_EQ(differential_compare(expected, actual, true), "");
}

TEST(AttemptSizeBounds, AChunkOfTheLargestSizeCountsEveryLine) {
    // One worker claims at most half of what is left, so the first claim is a
    // whole chunk of the largest size only when the file is twice that size.
    // The lines fill the first chunk, the last of them reaching past its end;
    // the rest of the file is zero bytes, no line, which take no memory until
    // they are read.
    const u64 chunk_bytes = CHUNK_WORKERS_CHUNK_BYTES_LIMIT;
    const u64 size = 2 * chunk_bytes;
    const u64 lines = (chunk_bytes + SHORTEST_LINE_BYTES - 1) / SHORTEST_LINE_BYTES;
    // Otherwise a narrower count field would hold them too.
    ASSERT_GE(lines, 1ull << (CHUNK_COUNT_BITS - 1));
    u8 *view = (u8 *)platform_memory_reserve(size);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(platform_memory_commit(view, size));
    const u32 line_kinds = sizeof(SHORTEST_LINES) / sizeof(SHORTEST_LINES[0]);
    for (u64 i = 0; i < lines; i += 1) {
        __builtin_memcpy(view + i * SHORTEST_LINE_BYTES, SHORTEST_LINES[i % line_kinds], SHORTEST_LINE_BYTES);
    }

    Arena *arena = arena_create(1ull << 32, 1ull << 16, 32);
    const AttemptOptions as_the_tool_runs = {};
    AttemptReport report;
    StationMap expected = attempt_work_aggregate(arena, &attempt_01_work, view, size, &as_the_tool_runs, &report);
    for (const Attempt *attempt : registry_chunk_attempts()) {
        for (u32 level = 0; level < KERNEL_LEVEL_COUNT; level += 1) {
            if (!kernel_level_supported(level)) continue;
            SCOPED_TRACE(registry_label(attempt) + ", kernel " + KERNEL_LEVELS[level].name);
            AttemptOptions options = {};
            options.kernel_level = &KERNEL_LEVELS[level];
            options.workers = 1;
            options.chunk_bytes = chunk_bytes;
            ArenaScratch scratch = arena_scratch_begin(arena);
            StationMap actual = attempt_work_aggregate(arena, attempt->work, view, size, &options, &report);
            expect_same_stations(&expected, &actual);
            EXPECT_EQ(report.read_in_order_again, 0u);
            arena_scratch_end(scratch);
        }
    }
    platform_memory_release(arena, arena->reserved);
    platform_memory_release(view, size);
}

TEST(AttemptSizeBounds, ASpanOfTheShortestFastLinesFillsTheNotes) {
    // Spans enough for the two cursors to take turns a few times.
    std::string input;
    const u32 line_kinds = sizeof(SHORTEST_LINES) / sizeof(SHORTEST_LINES[0]);
    for (u32 i = 0; input.size() < 6 * SCAN_SPAN_BYTES; i += 1) input += SHORTEST_LINES[i % line_kinds];
    const u8 *view = (const u8 *)input.data();

    Arena *arena = arena_create(1ull << 32, 1ull << 16, 32);
    const AttemptOptions as_the_tool_runs = {};
    AttemptReport report;
    StationMap expected =
        attempt_work_aggregate(arena, &attempt_01_work, view, input.size(), &as_the_tool_runs, &report);
    for (u32 level = 0; level < KERNEL_LEVEL_COUNT; level += 1) {
        if (!kernel_level_supported(level)) continue;
        SCOPED_TRACE(std::string("kernel ") + KERNEL_LEVELS[level].name);
        ArenaScratch scratch = arena_scratch_begin(arena);
        // Attempt 02's own scan, with the notes that its table holds moved
        // right against an inaccessible page, so that a note past the bound
        // faults wherever the arena would have put them.
        StationIndex *index = station_index_create(arena);
        std::vector<u8> cleared(sizeof(ScanNote) * SCAN_NOTES, 0);
        GuardedBytes notes(cleared.data(), cleared.size(), GUARD_AFTER);
        ASSERT_NE(notes.bytes, nullptr);
        index->notes = (ScanNote *)notes.bytes;
        MappedFile file = {};
        file.view = view;
        file.size = input.size();
        StationMap actual = station_map_create(arena);
        scan_in_order(index, level, &file, &actual);
        expect_same_stations(&expected, &actual);
        // The notes were filled as far as the lines that start in one span go.
        u64 noted = 0;
        while (noted < SCAN_NOTES && index->notes[noted].slot) noted += 1;
        EXPECT_EQ(noted, (SCAN_SPAN_BYTES + SHORTEST_LINE_BYTES - 1) / SHORTEST_LINE_BYTES);
        arena_scratch_end(scratch);
    }
    platform_memory_release(arena, arena->reserved);
}
