// A station name of 2^31 bytes and more in the result line: the name lies in
// one small file mapped over and over, so no gigabytes are written, and the
// sink looks only at where each piece lies.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "attempts/frame/result_line.h"
#include "platform/platform.h"
#include "temp_folder.h"

// What the sink was given: text as it is, and a piece of the mapped name as
// "<name:first+count>", pieces that follow each other in the name joined.
struct RecordedLine {
    const u8 *name;
    u64 name_size;
    std::string text;
    u64 run_first = 0;
    u64 run_count = 0;
    u32 largest_name_piece = 0;

    void close_run() {
        if (run_count == 0) return;
        text += "<name:" + std::to_string(run_first) + "+" + std::to_string(run_count) + ">";
        run_count = 0;
    }
};

static void result_line_test_record(void *context, StringSlice piece) {
    RecordedLine *line = (RecordedLine *)context;
    if (piece.bytes >= line->name && piece.bytes < line->name + line->name_size) {
        u64 first = (u64)(piece.bytes - line->name);
        if (line->run_count == 0 || line->run_first + line->run_count != first) {
            line->close_run();
            line->run_first = first;
        }
        line->run_count += piece.count;
        if (piece.count > line->largest_name_piece) line->largest_name_piece = piece.count;
        return;
    }
    line->close_run();
    line->text.append((const char *)piece.bytes, piece.count);
}

static StationStats result_line_test_station(const u8 *name, u32 count, f64 min, f64 sum, u64 readings, f64 max) {
    StationStats station = {};
    station.name = slice_make(name, count);
    station.count = readings;
    station.sum = sum;
    station.min = min;
    station.max = max;
    return station;
}

// size bytes of address space that read as "x" throughout: one small file of
// "x" bytes mapped again and again, so that gigabytes of name take one
// mebibyte of memory. With a tile of its own at nul_at's, that byte reads 0.
struct TiledName {
    u8 *bytes = nullptr;
    u64 size = 0;
};

enum : u64 { RESULT_LINE_TEST_TILE = 1 << 20 };

static int result_line_test_tile_file(const TempFolder &folder, const char *name, u64 nul_at) {
    std::string tile(RESULT_LINE_TEST_TILE, 'x');
    if (nul_at != ~0ull) tile[nul_at % RESULT_LINE_TEST_TILE] = 0;
    folder.write(name, tile);
    return open(folder.file(name).c_str(), O_RDONLY);
}

static TiledName result_line_test_tiled(const TempFolder &folder, u64 size, u64 nul_at = ~0ull) {
    TiledName name;
    u64 tiles = (size + RESULT_LINE_TEST_TILE - 1) / RESULT_LINE_TEST_TILE;
    void *space = mmap(nullptr, tiles * RESULT_LINE_TEST_TILE, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
    if (space == MAP_FAILED) return name;
    int plain = result_line_test_tile_file(folder, "plain", ~0ull);
    int marked = result_line_test_tile_file(folder, "marked", nul_at);
    for (u64 i = 0; i < tiles; i += 1) {
        int file = nul_at != ~0ull && i == nul_at / RESULT_LINE_TEST_TILE ? marked : plain;
        u8 *at = (u8 *)space + i * RESULT_LINE_TEST_TILE;
        if (mmap(at, RESULT_LINE_TEST_TILE, PROT_READ, MAP_SHARED | MAP_FIXED, file, 0) == MAP_FAILED) {
            munmap(space, tiles * RESULT_LINE_TEST_TILE);
            return name;
        }
    }
    close(plain);
    close(marked);
    name.bytes = (u8 *)space;
    name.size = tiles * RESULT_LINE_TEST_TILE;
    return name;
}

struct LongNameCase {
    u32 length;
    bool first;        // no ", " before it
    u64 nul_at;        // ~0: none
    u64 printed;       // bytes of it in the line
};

TEST(ResultLine, NamesOfTwoGigabytesAndMoreArePrintedWhole) {
    const LongNameCase cases[] = {
        // 2^31 is the first length that the formatter's precision cannot take;
        // the largest is the most that a name's count holds.
        {1u << 31, true, ~0ull, 1u << 31},
        {0xFFFFFFFFu, false, ~0ull, 0xFFFFFFFFu},
        // "%.*s" ends a name at a NUL byte, and so does the long form.
        {(1u << 31) + 5, true, (1ull << 31) + 3, (1ull << 31) + 3},
    };
    TempFolder folder;
    const u8 short_name[] = "a";
    for (const LongNameCase &test_case : cases) {
        SCOPED_TRACE(test_case.length);
        TiledName name = result_line_test_tiled(folder, test_case.length, test_case.nul_at);
        ASSERT_NE(name.bytes, nullptr);
        StationStats slots[STATION_MAP_CAPACITY] = {};
        u32 at = 7;
        if (!test_case.first) slots[at++] = result_line_test_station(short_name, 1, 1.0, 1.0, 1, 1.0);
        slots[at++] = result_line_test_station(name.bytes, test_case.length, -1.5, 1.0, 2, 2.5);
        if (!test_case.first) slots[at++] = result_line_test_station(short_name, 1, 2.0, 4.0, 2, 2.0);
        StationMap map = {slots, STATION_MAP_CAPACITY};

        Arena *arena = arena_create(1ull << 20, 8192, 32);
        RecordedLine line = {name.bytes, name.size, ""};
        result_line_emit(arena, &map, result_line_test_record, &line);
        line.close_run();
        platform_memory_release(arena, arena->reserved);
        munmap(name.bytes, name.size);

        std::string entry = "<name:0+" + std::to_string(test_case.printed) + ">=-1.5/0.5/2.5";
        EXPECT_EQ(line.text, test_case.first ? "{" + entry + "}\n" : "{a=1.0/1.0/1.0, " + entry + ", a=2.0/2.0/2.0}\n");
        // Each piece goes out in one write of Linux, which takes less than 2 GiB.
        EXPECT_LT(line.largest_name_piece, 0x7FFFF000u);
    }
}
