// The verify command's judgement of two result lines: a line kept in the arena
// with its entries, the first station whose entries differ, and the verdict's
// text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attempts/frame/result_line.h"
#include "bench/result_line_compare.h"
#include "platform/platform.h"

// Stations written as plain numbers go straight into chosen slots of a fresh table, the table is
// captured as a result line, and two such lines are compared and their difference worded as a
// verdict. The tests match the line, its entries and the verdict byte for byte. Tables, lines and
// verdict texts all come from the fixture's one arena, so captured lines can be read until it is
// released or rolled back.
struct LineStation {
    std::string name;
    // Index into the table, used without hashing or probing. It decides the station's place in the
    // line, since entries come out in slot order; two stations with one slot would overwrite each
    // other.
    u32 slot;
    f64 min;
    f64 mean;
    f64 max;
};

class ResultLineCompare : public ::testing::Test {
protected:
    Arena *arena = arena_create(1ull << 30, 1ull << 16, 32);
    void TearDown() override { platform_memory_release(arena, arena->reserved); }

    // A table of these stations in these slots (names stay in `stations`,
    // which outlives the capture), and its line kept in the arena.
    const ResultLineText *capture(const std::vector<LineStation> &stations) {
        // Slots that no station below fills stay zeroed, and a name count of 0 keeps them out of
        // the line.
        StationMap map = station_map_create(arena);
        for (const LineStation &station : stations) {
            StationStats *slot = &map.slots[station.slot];
            slot->name = {(const u8 *)station.name.data(), (u32)station.name.size()};
            slot->count = 2;
            // Doubling a float is exact and keeps the sign of zero, so sum / count gives back the
            // very mean asked for: 0.2 is stored as 0.4 over 2 readings, and -0.0 stays -0.0.
            slot->sum = station.mean * 2;
            slot->min = station.min;
            slot->max = station.max;
        }
        return result_line_capture(arena, &map);
    }

    std::string verdict(const std::vector<LineStation> &reference, const std::vector<LineStation> &other) {
        // The two captures may run in either order; each fills a table of its own, so the result
        // does not depend on it.
        ResultLineDifference difference = result_line_compare(capture(reference), capture(other));
        StringSlice text = result_line_verdict(arena, SLICE_LITERAL("Attempt 07"), &difference);
        // Copied out of the arena, so the text survives the caller's scratch end.
        return std::string((const char *)text.bytes, text.count);
    }
};

static std::string line_text(const ResultLineText *line) { return std::string((const char *)line->bytes, line->size); }

static std::string entry_text(StringSlice entry) { return std::string((const char *)entry.bytes, entry.count); }

// The kept line is the one the console gets, and its entries are what lies
// between the separators, whatever bytes the names hold; "%.*s" ends a name at
// a NUL byte, and so does its entry.
TEST_F(ResultLineCompare, CaptureKeepsTheLineAndItsEntries) {
    // The third name is given its length of 4 because a string built from the bare literal would
    // stop at the NUL.
    std::vector<LineStation> stations = {{"b", 3, -1.5, 0.5, 2.5},
                                         {"x=1.0/1.0/1.0, y", 40, 1.0, 1.0, 1.0},
                                         {std::string("n\0ul", 4), 41, 2.0, 2.0, 2.0},
                                         {"}\n{", 511, -0.0, -0.0, -0.0}};
    const ResultLineText *line = capture(stations);
    EXPECT_EQ(line_text(line),
              "{b=-1.5/0.5/2.5, x=1.0/1.0/1.0, y=1.0/1.0/1.0, n=2.0/2.0/2.0, }\n{=-0.0/-0.0/-0.0}\n");
    // Cutting the text at every ", " would give five pieces, as the second name holds a separator
    // itself.
    ASSERT_EQ(line->entry_count, 4u);
    EXPECT_EQ(entry_text(line->entries[0]), "b=-1.5/0.5/2.5");
    EXPECT_EQ(entry_text(line->entries[1]), "x=1.0/1.0/1.0, y=1.0/1.0/1.0");
    EXPECT_EQ(entry_text(line->entries[2]), "n=2.0/2.0/2.0");
    EXPECT_EQ(entry_text(line->entries[3]), "}\n{=-0.0/-0.0/-0.0");

    const ResultLineText *empty = capture({});
    EXPECT_EQ(line_text(empty), "{}\n");
    EXPECT_EQ(empty->entry_count, 0u);
}

struct VerdictCase {
    const char *what;
    std::vector<LineStation> reference;
    std::vector<LineStation> other;
    std::string verdict;
};

TEST_F(ResultLineCompare, VerdictNamesTheStationAndBothEntries) {
    const LineStation a = {"a", 6, 0.0, 0.2, 0.3};
    const LineStation b = {"b", 7, -1.5, 0.5, 2.5};
    const LineStation odd = {"x=1.0/1.0/1.0, b", 100, 1.0, 1.0, 1.0};
    // Values are judged as printed: 0.0 and -0.0 are equal as numbers but differ here. When every
    // entry has its match and only the order differs, the verdict falls back to a byte offset
    // counted from 0: b in slot 2 precedes a in slot 6, so the lines part right after "{", at byte
    // 1.
    const VerdictCase cases[] = {
        {"the same line", {a, b}, {a, b}, "Attempt 07 - same result line as Attempt 01\n"},
        {"no stations in either", {}, {}, "Attempt 07 - same result line as Attempt 01\n"},
        {"another mean",
         {a, b},
         {{"a", 6, 0.0, 0.1, 0.3}, b},
         "Attempt 07 - differs from Attempt 01 at \"a\": Attempt 01 has \"a=0.0/0.2/0.3\", Attempt 07 has "
         "\"a=0.0/0.1/0.3\"\n"},
        {"the sign of a zero mean",
         {{"f", 9, -0.0, -0.0, -0.0}},
         {{"f", 9, -0.0, 0.0, -0.0}},
         "Attempt 07 - differs from Attempt 01 at \"f\": Attempt 01 has \"f=-0.0/-0.0/-0.0\", Attempt 07 has "
         "\"f=-0.0/0.0/-0.0\"\n"},
        {"a later station",
         {a, b},
         {a, {"b", 7, -1.5, 0.5, 2.4}},
         "Attempt 07 - differs from Attempt 01 at \"b\": Attempt 01 has \"b=-1.5/0.5/2.5\", Attempt 07 has "
         "\"b=-1.5/0.5/2.4\"\n"},
        {"a station missing",
         {a, b},
         {b},
         "Attempt 07 - differs from Attempt 01 at \"a\": Attempt 01 has \"a=0.0/0.2/0.3\", Attempt 07 has "
         "\"nothing\"\n"},
        {"a station more",
         {a},
         {a, b},
         "Attempt 07 - differs from Attempt 01 at \"b\": Attempt 01 has \"nothing\", Attempt 07 has "
         "\"b=-1.5/0.5/2.5\"\n"},
        {"the same entries in another order",
         {a, b},
         {a, {"b", 2, -1.5, 0.5, 2.5}},
         "Attempt 07 - differs from Attempt 01 at byte 1 of the result line\n"},
        {"a name that holds an entry",
         {a, odd},
         {a, {"x=1.0/1.0/1.0, b", 100, 1.0, 1.5, 1.0}},
         "Attempt 07 - differs from Attempt 01 at \"x=1.0/1.0/1.0, b\": Attempt 01 has "
         "\"x=1.0/1.0/1.0, b=1.0/1.0/1.0\", Attempt 07 has \"x=1.0/1.0/1.0, b=1.0/1.5/1.0\"\n"},
    };
    for (const VerdictCase &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        // Gives back both tables, both lines and the verdict after each case, so the next one
        // starts from the same arena position.
        ArenaScratch scratch = arena_scratch_begin(arena);
        EXPECT_EQ(verdict(test_case.reference, test_case.other), test_case.verdict);
        arena_scratch_end(scratch);
    }
}
