// The attempts whose rows say they choose how to read as they run (reading
// at_run_time): on a mapped file, where reading in place drops the pages it
// read, each forced way is the only one that reads and the choice reads both,
// finishes its trial or not as the file is long enough, and none of it moves
// the result line off Attempt 01's. The rows that read one way report no way.
// The differential suite runs the same ways on bytes in memory.
#include <gtest/gtest.h>

#include <string>

#include "attempts/tally/tally_choice.h"
#include "bench/attempt_registry.h"
#include "differential.h"
#include "platform/platform.h"
#include "registry_rows.h"
#include "temp_folder.h"

// Lines of 97 stations whose readings run through both signs and the two
// lengths of a temperature, so that the names and means are those of many
// kinds of line.
static std::string reading_choice_lines(u64 bytes) {
    std::string text;
    for (u32 i = 0; text.size() < bytes; i += 1) {
        s32 tenths = (s32)((i * 7919u) % 1999u) - 999;
        u32 whole = (u32)(tenths < 0 ? -tenths : tenths);
        text += "station " + std::to_string(i % 97) + ";" + (tenths < 0 ? "-" : "") + std::to_string(whole / 10) +
                "." + std::to_string(whole % 10) + "\n";
    }
    return text;
}

static const u32 READING_CHOICE_BOTH = (1u << READING_WAY_IN_PLACE) | (1u << READING_WAY_BY_OFFSET);

// Runs the work on the mapped file with the options, and compares its table
// with Attempt 01's on the same bytes: the difference, or "".
static std::string reading_choice_run(Arena *arena, const Attempt *attempt, const std::string &path,
                                      const AttemptOptions *options, AttemptReport *report) {
    ArenaScratch scratch = arena_scratch_begin(arena);
    MappedFile file = mapped_file_open(FileName{path.c_str(), 1});
    const AttemptOptions as_the_tool_runs = {};
    AttemptReport reference_report;
    StationMap expected = attempt_work_aggregate(arena, attempt_registry[0].work, file.view, file.size,
                                                 &as_the_tool_runs, &reference_report);
    StationMap actual = station_map_create(arena);
    void *prepared = attempt->work->prepare(arena, options);
    *report = {};
    attempt->work->aggregate(arena, prepared, &actual, &file, report);
    std::string difference = differential_compare(&expected, &actual, attempt->adds_in_file_order);
    mapped_file_close(&file);
    arena_scratch_end(scratch);
    return difference;
}

static std::vector<const Attempt *> reading_choice_attempts() {
    std::vector<const Attempt *> attempts;
    for (u32 a = 0; a < attempt_registry_size; a += 1) {
        if (attempt_registry[a].reading == ATTEMPT_READING_AT_RUN_TIME) attempts.push_back(&attempt_registry[a]);
    }
    if (attempts.empty()) ADD_FAILURE() << "no attempt of the registry chooses how to read";
    return attempts;
}

TEST(ReadingChoice, EachWayAndTheChoiceOnAMappedFile) {
    // Buffers of 1000 bytes make pieces of 8000: the long file has some 40
    // pieces per worker, past the trial and its first probes of the way not
    // kept; the short one ends within the trial.
    const u64 buffer_bytes = 1000;
    const u64 piece_bytes = buffer_bytes * TALLY_CHOICE_PIECE_BUFFERS;
    struct Case {
        const char *what;
        u64 bytes;
        u32 workers;
        ReadingWay way;
        u32 ways_read;
        u32 ways_kept;  // READING_CHOICE_BOTH: either, but not none
    };
    const Case cases[] = {
        {"forced in place", 40 * piece_bytes, 1, READING_WAY_IN_PLACE, 1u << READING_WAY_IN_PLACE,
         1u << READING_WAY_IN_PLACE},
        {"forced by offset", 40 * piece_bytes, 1, READING_WAY_BY_OFFSET, 1u << READING_WAY_BY_OFFSET,
         1u << READING_WAY_BY_OFFSET},
        {"forced in place, 3 workers", 120 * piece_bytes, 3, READING_WAY_IN_PLACE, 1u << READING_WAY_IN_PLACE,
         1u << READING_WAY_IN_PLACE},
        {"chosen past the trial", 40 * piece_bytes, 1, READING_WAY_CHOSEN, READING_CHOICE_BOTH, READING_CHOICE_BOTH},
        {"chosen past the trial, 3 workers", 120 * piece_bytes, 3, READING_WAY_CHOSEN, READING_CHOICE_BOTH,
         READING_CHOICE_BOTH},
        // The smallest buffers, and past the first probes of the way not
        // kept, whose pieces end off the stretches' ends.
        {"chosen past the probes, the smallest buffers", 0, 1, READING_WAY_CHOSEN, READING_CHOICE_BOTH,
         READING_CHOICE_BOTH},
        {"chosen past the probes, the smallest buffers, 3 workers", 0, 3, READING_WAY_CHOSEN, READING_CHOICE_BOTH,
         READING_CHOICE_BOTH},
        // Two pieces: one each way, and the trial not over.
        {"chosen, the file ends in the trial", 2 * piece_bytes - 100, 1, READING_WAY_CHOSEN, READING_CHOICE_BOTH, 0},
    };
    TempFolder folder;
    Arena *arena = arena_create(1ull << 32, 1ull << 16, 32);
    for (const Attempt *attempt : reading_choice_attempts()) {
        for (const Case &test_case : cases) {
            SCOPED_TRACE(registry_label(attempt) + ", " + test_case.what);
            // Bytes 0: the smallest buffers, and enough pieces of theirs for
            // each worker to pass two probes.
            u64 case_buffer_bytes = test_case.bytes ? buffer_bytes : 1;
            u64 case_piece_bytes = test_case.bytes ? piece_bytes : TALLY_READER_MIN_BUFFER_BYTES * TALLY_CHOICE_PIECE_BUFFERS;
            u64 bytes = test_case.bytes ? test_case.bytes
                                        : test_case.workers * case_piece_bytes *
                                              (TALLY_CHOICE_TRIAL_PIECES + 3 * TALLY_CHOICE_PROBE_EVERY);
            std::string name = std::to_string(bytes) + ".txt";
            std::string path = folder.file(name);
            folder.write(name, reading_choice_lines(bytes));
            AttemptOptions options = {};
            options.workers = test_case.workers;
            // Chunks of a few pieces each, so that every worker gets claims
            // (the one-thread attempts read them in order); the file that
            // ends in the trial in one claim of the attempt's own size, whose
            // pieces are those of the file.
            options.chunk_bytes = test_case.ways_kept == 0 ? 0 : 4 * case_piece_bytes;
            options.buffer_bytes = case_buffer_bytes;
            options.reading_way = test_case.way;
            AttemptReport report;
            EXPECT_EQ(reading_choice_run(arena, attempt, path, &options, &report), "");
            EXPECT_EQ(report.reading_ways_read, test_case.ways_read);
            if (test_case.ways_kept == READING_CHOICE_BOTH) {
                EXPECT_NE(report.reading_ways_kept, 0u);
                EXPECT_EQ(report.reading_ways_kept & ~READING_CHOICE_BOTH, 0u);
            } else {
                EXPECT_EQ(report.reading_ways_kept, test_case.ways_kept);
            }
        }
    }
    platform_memory_release(arena, arena->reserved);
}

// Whether an attempt chooses is its row's to say: the others report no way,
// and the choosers report what read as the tool runs them.
TEST(ReadingChoice, OnlyTheRowsThatChooseReportAWay) {
    TempFolder folder;
    folder.write("lines.txt", reading_choice_lines(50000));
    Arena *arena = arena_create(1ull << 32, 1ull << 16, 32);
    for (u32 a = 1; a < attempt_registry_size; a += 1) {
        const Attempt *attempt = &attempt_registry[a];
        SCOPED_TRACE(registry_label(attempt));
        const AttemptOptions as_the_tool_runs = {};
        AttemptReport report;
        EXPECT_EQ(reading_choice_run(arena, attempt, folder.file("lines.txt"), &as_the_tool_runs, &report), "");
        if (attempt->reading == ATTEMPT_READING_AT_RUN_TIME) {
            // A file smaller than one piece as the tool runs is read in place.
            EXPECT_EQ(report.reading_ways_read, 1u << READING_WAY_IN_PLACE);
        } else {
            EXPECT_EQ(report.reading_ways_read, 0u);
            EXPECT_EQ(report.reading_ways_kept, 0u);
        }
    }
    platform_memory_release(arena, arena->reserved);
}
