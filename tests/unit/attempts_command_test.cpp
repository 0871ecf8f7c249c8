// The attempts command prints every row of the registry in its words, and the
// rows' own fields agree with each other: what the scripts read of an attempt
// is what the differential suite tries of it.
#include <gtest/gtest.h>

#include <string>

#include "bench/attempt_registry.h"
#include "bench/attempts_command.h"
#include "console_capture.h"

static std::string attempts_slice_text(StringSlice slice) { return std::string((const char *)slice.bytes, slice.count); }

TEST(AttemptsCommand, PrintsEveryRowInItsWords) {
    // The words that scripts match, written out here rather than taken from
    // the tool's tables.
    const char *const thread_words[] = {"one", "all"};
    const char *const reading_words[] = {"in_place", "by_offset", "at_run_time"};
    static_assert(sizeof(thread_words) / sizeof(thread_words[0]) == ATTEMPT_THREADS_COUNT, "a word per value");
    static_assert(sizeof(reading_words) / sizeof(reading_words[0]) == ATTEMPT_READING_COUNT, "a word per value");

    u32 exit_code = 1;
    std::string text = console_capture_command(&run_attempts_list, &exit_code);
    EXPECT_EQ(exit_code, 0u);

    std::string expected = "index\tlabel\tthreads\tmeasured_against\treading\n";
    for (u32 index = 0; index < attempt_registry_size; index += 1) {
        const Attempt *attempt = &attempt_registry[index];
        ASSERT_LT(attempt->threads, ATTEMPT_THREADS_COUNT);
        ASSERT_LT(attempt->reading, ATTEMPT_READING_COUNT);
        std::string against = attempt->measured_against == ATTEMPT_MEASURED_AGAINST_NONE
                                  ? "-"
                                  : std::to_string(attempt->measured_against);
        expected += std::to_string(index) + "\t" + attempts_slice_text(attempt->label) + "\t" +
                    thread_words[attempt->threads] + "\t" + against + "\t" + reading_words[attempt->reading] + "\n";
    }
    EXPECT_EQ(text, expected);
}

TEST(AttemptsCommand, RowsAgreeWithTheirShapes) {
    // The reference is measured against nothing; every other attempt against
    // an earlier one, so that each chain ends at the reference.
    EXPECT_EQ(attempt_registry[0].measured_against, ATTEMPT_MEASURED_AGAINST_NONE);
    for (u32 index = 0; index < attempt_registry_size; index += 1) {
        const Attempt *attempt = &attempt_registry[index];
        SCOPED_TRACE(attempts_slice_text(attempt->label));
        if (index > 0) EXPECT_LT(attempt->measured_against, index);
        // Worker counts are tried on an attempt that takes them, and buffer
        // sizes on one that reads by offset, as it may where it chooses while
        // it runs; an attempt whose row says otherwise is tried in shapes
        // that change nothing, or left untried in those that would.
        bool sets_workers = false;
        bool sets_buffers = false;
        for (u32 shape = 0; shape < attempt->shape_count; shape += 1) {
            sets_workers |= attempt->shapes[shape].workers > 1;
            sets_buffers |= attempt->shapes[shape].buffer_bytes != 0;
        }
        EXPECT_EQ(sets_workers, attempt->threads == ATTEMPT_THREADS_ALL);
        EXPECT_EQ(sets_buffers, attempt->reading != ATTEMPT_READING_IN_PLACE);
    }
}
