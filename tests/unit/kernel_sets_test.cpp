// The kernel sets by level: each member marks the level it was compiled for,
// as its set records, and the wide tally scan folds a table exactly as the
// tally kernel of the same set does, whatever the lines.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "attempts/keys/tally_temperatures.h"
#include "attempts/kernels/kernel_sets.h"
#include "attempts/scan/station_index.h"
#include "differential_fixtures.h"
#include "platform/platform.h"

// Every level that runs has some kernel of its own, so that forcing it is
// seen to run it; every member marks the level its set records for it.
TEST(KernelSets, EveryMemberMarksTheLevelItWasCompiledFor) {
    Arena *arena = arena_create(1ull << 30, 1ull << 16, 32);
    const std::string input = "a;1.0\nb;-2.5\n";
    const u8 *view = (const u8 *)input.data();
    tally_temperatures_make();
    for (u32 level = 0; level < KERNEL_LEVEL_COUNT; level += 1) {
        SCOPED_TRACE(KERNEL_LEVELS[level].name);
        const KernelSet *set = KERNEL_SETS[level];
        EXPECT_NE(kernel_set_levels_marked(level) & (1u << level), 0u);
        // A member never comes from a later level, which the processor may
        // lack where this level runs.
        for (u32 compiled : {set->scan_level, set->chunk_level, set->tally_level, set->wide_level}) {
            EXPECT_LE(compiled, KERNEL_LEVEL_COUNT - 1);
            EXPECT_GE(compiled, level);
        }
        if (!kernel_level_supported(level)) continue;
        ArenaScratch scratch = arena_scratch_begin(arena);
        StationIndex *index = station_index_create(arena);
        set->scan(index, view, input.size(), 0, input.size());
        EXPECT_EQ(index->kernel_levels_ran, 1u << set->scan_level);
        ChunkTable table = chunk_table_create(arena, CHUNK_TABLE_EVERY_NAME);
        chunk_table_clear(&table);
        set->chunk(&table, view, input.size(), 0, input.size());
        EXPECT_EQ(table.kernel_levels_ran, 1u << set->chunk_level);
        TallyWindow whole = {view, input.size(), view, 0, input.size()};
        TallyKernelFunction *tallies[] = {set->tally, set->wide};
        u32 tally_levels[] = {set->tally_level, set->wide_level};
        for (u32 t = 0; t < 2; t += 1) {
            chunk_table_clear(&table);
            EXPECT_EQ(tallies[t](&table, &whole, 0, input.size()), input.size());
            EXPECT_EQ(table.kernel_levels_ran, 1u << tally_levels[t]);
            EXPECT_EQ(table.station_count, 2u);
        }
        arena_scratch_end(scratch);
    }
    platform_memory_release(arena, arena->reserved);
}

// The whole of what a table holds after a flush, in the order of its claims.
static std::string kernel_sets_table_text(const ChunkTable *table, u64 next) {
    std::string text = "next " + std::to_string(next) + ", overflowed " + std::to_string(table->overflowed) + "\n";
    for (u32 i = 0; i < table->station_count; i += 1) {
        u32 slot = table->occupied[i];
        const ChunkStation *station = &table->stations[slot];
        char figures[256];
        snprintf(figures, sizeof(figures), " slot %u count %llu sum %lld first %llu min %lld@%llu %a max %lld@%llu %a\n",
                 slot, (unsigned long long)station->count, (long long)(s64)station->sum_tenths,
                 (unsigned long long)station->first_position, (long long)station->min_tenths,
                 (unsigned long long)station->min_position, station->min, (long long)station->max_tenths,
                 (unsigned long long)station->max_position, station->max);
        text += std::string((const char *)station->name.bytes, station->name.count) + figures;
    }
    return text;
}

// Folds the input piece after piece, in place or through a window of part of
// it copied elsewhere, as the attempts read: the table's text.
static std::string kernel_sets_fold(Arena *arena, TallyKernelFunction *kernel, const std::string &input,
                                    ChunkTableNames names, u64 piece_bytes, bool copied, u64 seed) {
    const u8 *view = (const u8 *)input.data();
    u64 size = input.size();
    ChunkTable table = chunk_table_create(arena, names);
    chunk_table_clear(&table);
    // The same ways past the home slots for both kernels.
    table.seed = seed;
    std::vector<u8> copy(size + 64);
    u64 line = 0;
    while (line < size) {
        u64 begin = line;
        u64 end = size - line > piece_bytes ? line + piece_bytes : size;
        TallyWindow window = {view, size, view, 0, size};
        if (copied) {
            // The window holds the piece and a margin after it, at another
            // address: only what the kernel may read is there.
            u64 from = begin > TALLY_FAST_BEFORE ? (begin - TALLY_FAST_BEFORE) & ~63ull : 0;
            u64 to = end + TALLY_FAST_AFTER + 64 < size ? end + TALLY_FAST_AFTER + 64 : size;
            __builtin_memcpy(copy.data(), view + from, to - from);
            window = {view, size, copy.data() - from, from, to};
        }
        line = kernel(&table, &window, line, end);
        chunk_table_flush(&table, view, size, begin, end);
    }
    return kernel_sets_table_text(&table, line);
}

TEST(KernelSets, TheWideTallyFoldsAsTheTallyKernel) {
    std::vector<DifferentialFixture> inputs = differential_fixtures();
    for (u64 seed = 1; seed <= 8; seed += 1) inputs.push_back({"random " + std::to_string(seed), differential_random_input(seed, 40000)});
    // Long enough for the three cursors, of names the table meets anew
    // throughout, and of names that share their home slot.
    inputs.push_back({"numbered names", fixture_numbered_names("station", 3000, "-12.3")});
    std::string chained;
    for (const std::string &name : fixture_chained_names(6)) chained += name + ";4.5\n" + name + ";-0.0\n";
    std::string mixed;
    for (u32 i = 0; mixed.size() < 60000; i += 1) {
        mixed += chained + "x" + std::to_string(i % 37) + ";" + std::to_string((int)(i % 1999) - 999) + "." +
                 std::to_string(i % 10) + "\n";
    }
    inputs.push_back({"chained and short names", mixed});
    // Lines whose names hold line feeds, which end no line before its ";":
    // such a line runs far past its first line feed, here past 64 bytes and
    // past the 512 bytes that a cursor keeps from its end.
    std::string fed;
    for (u32 i = 0; fed.size() < 60000; i += 1) {
        fed += "s" + std::to_string(i % 23) + ";" + std::to_string(i % 50) + ".5\n";
        if (i % 41 == 0) {
            std::string name = i % 2 ? std::string(700, 'n') : "";
            for (u32 feed = 0; feed < (i % 3 == 0 ? 1000u : 20u); feed += 1) name += "n\n";
            fed += name + "fed;2.5\n";
        }
    }
    inputs.push_back({"names with line feeds", fed});
    tally_temperatures_make();
    Arena *arena = arena_create(1ull << 32, 1ull << 16, 32);
    for (u32 level = 0; level < KERNEL_LEVEL_COUNT; level += 1) {
        if (!kernel_level_supported(level)) continue;
        const KernelSet *set = KERNEL_SETS[level];
        for (const DifferentialFixture &input : inputs) {
            for (ChunkTableNames names : {CHUNK_TABLE_EVERY_NAME, CHUNK_TABLE_FIRST_NAMES}) {
                for (u64 piece_bytes : {(u64)CHUNK_FLUSH_BYTES, (u64)20000, (u64)100}) {
                    for (bool copied : {false, true}) {
                        SCOPED_TRACE(std::string(KERNEL_LEVELS[level].name) + ", " + input.what + ", pieces of " +
                                     std::to_string(piece_bytes) + (copied ? ", copied" : ", in place") +
                                     (names == CHUNK_TABLE_EVERY_NAME ? ", every name" : ", first names"));
                        ArenaScratch scratch = arena_scratch_begin(arena);
                        u64 seed = station_key_seed();
                        std::string expected =
                            kernel_sets_fold(arena, set->tally, input.bytes, names, piece_bytes, copied, seed);
                        std::string actual =
                            kernel_sets_fold(arena, set->wide, input.bytes, names, piece_bytes, copied, seed);
                        // The first line that differs, rather than thousands.
                        u64 at = 0;
                        while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) at += 1;
                        u64 line = expected.rfind('\n', at) == std::string::npos ? 0 : expected.rfind('\n', at) + 1;
                        EXPECT_EQ(actual.substr(line, at - line + 200), expected.substr(line, at - line + 200));
                        EXPECT_EQ(actual.size(), expected.size());
                        arena_scratch_end(scratch);
                    }
                }
            }
        }
    }
    platform_memory_release(arena, arena->reserved);
}
