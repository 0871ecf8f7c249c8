// The verify command over tables of attempts with one that differs from
// Attempt 01, which the registry never holds: its verdict names the station,
// and the command ends with EXIT_RESULTS_DIFFER wherever in the table it
// lies, and with 0 when every attempt agrees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attempts/attempt_01/attempt_01.h"
#include "bench/verify_command.h"
#include "console_capture.h"
#include "platform/exit_codes.h"
#include "platform/platform.h"
#include "temp_folder.h"

// Attempt 01, but with its first station's maximum one degree higher.
static void verify_test_raised_aggregate(Arena *arena, void *prepared, StationMap *result, MappedFile *file,
                                         AttemptReport *report) {
    // Attempt 01's own aggregation fills the map first, so the raised maximum is the only value
    // that can differ from the reference.
    attempt_01_work.aggregate(arena, prepared, result, file, report);
    for (u32 slot = 0; slot < result->capacity; slot += 1) {
        // A slot with an empty name holds no station. "First" means first in slot order, not by
        // name or input order, so the expected verdict on "a" needs its slot to come before that
        // of "b".
        if (result->slots[slot].name.count == 0) continue;
        result->slots[slot].max += 1.0;
        return;
    }
}

TEST(VerifyCommand, AnAttemptThatDiffersAnywhereInTheTableFailsTheCommand) {
    // Attempt 01's prepare is kept because its aggregate is called with what that returns.
    const AttemptWork raised_work = {attempt_01_work.prepare, verify_test_raised_aggregate};
    // A copy, so the registry's own entry keeps its label and work.
    Attempt raised = attempt_registry[0];
    raised.label = SLICE_LITERAL("Raised");
    raised.work = &raised_work;
    const Attempt &reference = attempt_registry[0];
    const Attempt &agreeing = attempt_registry[1];
    const std::string agrees = std::string((const char *)agreeing.label.bytes, agreeing.label.count) +
                               " - same result line as Attempt 01\n";
    // The readings 1.0, 3.0 and 2.0 of "a" give 1.0/2.0/3.0; only the maximum goes up, to 4.0.
    const std::string differs = "Raised - differs from Attempt 01 at \"a\": Attempt 01 has \"a=1.0/2.0/3.0\", "
                                "Raised has \"a=1.0/2.0/4.0\"\n";
    struct VerifyCase {
        const char *what;
        std::vector<Attempt> attempts;
        std::string out;
        u32 code;
    };
    // The reference comes first in each table and gets no line of its own; the other verdicts
    // follow in table order.
    const VerifyCase cases[] = {
        {"the one that differs before one that agrees", {reference, raised, agreeing}, differs + agrees,
         EXIT_RESULTS_DIFFER},
        {"the one that differs last", {reference, agreeing, raised}, agrees + differs, EXIT_RESULTS_DIFFER},
        {"only ones that agree", {reference, agreeing}, agrees, 0},
    };
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\nb;-2.5\na;3.0\na;2.0\n");
    const std::string path = folder.file("measurements.txt");
    for (const VerifyCase &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        // Each case gets its own arena, so no case builds on another's memory.
        Arena *arena = arena_create(1ull << 30, 1ull << 16, 32);
        ConsoleCapture console;
        u32 code = verify_attempts(arena, test_case.attempts.data(), (u32)test_case.attempts.size(),
                                   {path.c_str(), 1});
        std::string out = console.finish();
        // The size is read from the arena before the call that releases it; the output is already
        // held in a string of its own.
        platform_memory_release(arena, arena->reserved);
        EXPECT_EQ(out, test_case.out);
        EXPECT_EQ(code, test_case.code);
    }
}
