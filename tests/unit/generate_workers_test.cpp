// generate on several processors against the line loop of one: the same file
// byte for byte and the same console lines, from the same starting state, on
// both systems.
#include <gtest/gtest.h>

#include <string>

#include "generate/generate_plan.h"
#include "generate/station_table.h"
#include "platform/console.h"
#include "temp_folder.h"

static Arena *test_arena() {
    static Arena *arena = arena_create(1ull << 32, 8192, 32);
    return arena;
}

// The workers' arenas are made for the life of the process; a test gives them back.
static void test_release_worker_arenas(GenerateWorkers *workers) {
    for (u32 i = 0; i < workers->slot_count; i += 1) {
        platform_memory_release(workers->slots[i].arena, workers->slots[i].arena->reserved);
    }
}

struct TestRun {
    std::string file;
    std::string console;
    u64 state_after;
};

// Writes the lines into measurements.txt of a fresh folder, with the console
// in a file beside it, by the line loop as one processor runs it (worker_count
// 0) or by the workers.
static TestRun test_generate(u64 state, u64 line_count, u32 worker_count, u64 chunk_lines, u32 slot_count) {
    TempFolder folder;
    Arena *arena = test_arena();
    u64 position = arena_position(arena);
    PlatformHandle file = platform_file_create(folder.file("measurements.txt").c_str());
    EXPECT_NE(file, PLATFORM_INVALID_HANDLE);
    PlatformHandle saved_console = console_output;
    console_output = platform_file_create(folder.file("console.txt").c_str());
    EXPECT_NE(console_output, PLATFORM_INVALID_HANDLE);

    generator_state = state;
    if (worker_count == 0) {
        GeneratePlan plan = generate_plan_make(arena, 1);
        generate_plan_run(arena, &plan, file, line_count);
    } else {
        GenerateWorkers workers = generate_workers_create(arena, worker_count, chunk_lines, slot_count);
        generate_lines_parallel(arena, &workers, file, line_count);
        test_release_worker_arenas(&workers);
    }
    platform_file_close(file);
    platform_file_close(console_output);
    console_output = saved_console;
    arena_pop_to(arena, position);
    return TestRun{folder.read("measurements.txt"), folder.read("console.txt"), generator_state};
}

struct WorkersCase {
    u64 line_count;
    u32 worker_count;
    u64 chunk_lines;
    u32 slot_count;
};

TEST(GenerateWorkers, SameFileAndConsoleAsTheLineLoop) {
    const WorkersCase cases[] = {
        // Nothing, less than one chunk, one chunk exactly, one more line.
        {0, 3, 1000, 12},
        {1, 2, 1000, 8},
        {999, 4, 1000, 16},
        {1000, 2, 1000, 8},
        {1001, 2, 1000, 8},
        // One worker, and several, for a count that is no multiple of the chunk.
        {12345, 1, 1000, 4},
        {12345, 3, 1000, 12},
        // More workers than chunks.
        {2500, 8, 1000, 32},
        // Many chunks per worker, across the progress lines of the first
        // 300,000: as many slots as workers (a chunk starts only once the one
        // before it in its slot is written), one more, and several more.
        {300007, 7, 4096, 7},
        {300007, 7, 4096, 8},
        {300007, 7, 4096, 28},
        {300007, 1, 777, 1},
        // The command's own chunk size and slots, to past the first million.
        {1000001, 1, GENERATE_CHUNK_LINES, GENERATE_SLOTS_PER_WORKER},
        {1000001, 5, GENERATE_CHUNK_LINES, 5 * GENERATE_SLOTS_PER_WORKER},
    };
    const u64 state = 0x0123456789ABCDEFull;
    for (const WorkersCase &test_case : cases) {
        SCOPED_TRACE(testing::Message() << test_case.line_count << " lines, " << test_case.worker_count
                                        << " workers, chunks of " << test_case.chunk_lines << ", "
                                        << test_case.slot_count << " slots");
        TestRun one = test_generate(state, test_case.line_count, 0, 0, 0);
        TestRun many = test_generate(state, test_case.line_count, test_case.worker_count, test_case.chunk_lines,
                                     test_case.slot_count);
        EXPECT_GE(one.file.size(), test_case.line_count * 9);  // lines of 9 bytes at least
        EXPECT_TRUE(one.file == many.file) << "the files differ; sizes " << one.file.size() << " and "
                                           << many.file.size();
        EXPECT_EQ(one.console, many.console);
        EXPECT_EQ(one.state_after, many.state_after);
    }
}

TEST(GenerateWorkers, FirstLinesFromStateOne) {
    TestRun many = test_generate(1, 5, 3, 2, 4);
    EXPECT_EQ(many.file, "Tirana;10.8\nGeorge Town;32.5\nAnkara;16.6\nKaronga;27.1\nChristchurch;11.7\n");
    EXPECT_EQ(many.console, "Written 0 lines of measurements.\n");
    EXPECT_EQ(many.state_after, 8332670729032836398ull);
}

TEST(GenerateWorkers, StateZeroStaysZero) {
    TestRun many = test_generate(0, 3, 2, 1, 2);
    EXPECT_EQ(many.file, "Abha;13.0\nAbha;13.0\nAbha;13.0\n");
    EXPECT_EQ(many.state_after, 0u);
}

TEST(GenerateWorkers, EveryLineFitsTheChunkBuffer) {
    // A line's text is longest at an end of its station's band: the widest
    // value is at the far end from zero on either side of it.
    Arena *arena = test_arena();
    for (u32 i = 0; i < station_count; i += 1) {
        const Station *station = &station_table[i];
        const f64 ends[] = {generate_temperature(0, station->mean), generate_temperature(~0ull, station->mean)};
        for (f64 temperature : ends) {
            u64 position = arena_position(arena);
            StringSlice line = generate_format_line(arena, GenerateDraw{station, temperature});
            EXPECT_LE(line.count, (u32)GENERATE_LINE_MAX) << i;
            arena_pop_to(arena, position);
        }
    }
}

TEST(GeneratePlan, OneProcessorTakesTheLineLoop) {
    Arena *arena = test_arena();
    u64 position = arena_position(arena);
    GeneratePlan one = generate_plan_make(arena, 1);
    EXPECT_EQ(one.workers.worker_count, 0u);
    EXPECT_NE(one.output.buffer, nullptr);
    GeneratePlan many = generate_plan_make(arena, 6);
    EXPECT_EQ(many.workers.worker_count, 6u);
    EXPECT_EQ(many.workers.chunk_lines, (u64)GENERATE_CHUNK_LINES);
    EXPECT_EQ(many.workers.slot_count, 6u * GENERATE_SLOTS_PER_WORKER);
    test_release_worker_arenas(&many.workers);
    arena_pop_to(arena, position);
}

// The handover of slots between the worker and the writing thread at its
// fastest: chunks of one line, one worker and two slots, so that the two
// arrivals that start a chunk (the chunk before it made, the chunk two before
// it written) often come at the same moment from the two threads. A count of
// arrivals that is not one atomic step there loses one now and then: a chunk
// never starts, or starts twice, and the join or the file shows it (measured:
// nine runs of this test in ten fail with a plain increment).
TEST(GenerateWorkers, SlotsHandedOverAtTheirFastest) {
    const u64 line_count = 4000;
    const u64 state = 0x9E3779B97F4A7C15ull;
    TestRun one = test_generate(state, line_count, 0, 0, 0);
    for (int round = 0; round < 8; round += 1) {
        SCOPED_TRACE(round);
        TestRun many = test_generate(state, line_count, 1, 1, 2);
        EXPECT_TRUE(one.file == many.file) << "the files differ; sizes " << one.file.size() << " and "
                                           << many.file.size();
        EXPECT_EQ(one.console, many.console);
    }
}
