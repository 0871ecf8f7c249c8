// The generate command's line loop: draws, line text, the write buffer, the
// progress schedule and the lines in the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stb/stb_sprintf.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "generate/generate.h"
#include "generate/generate_lines.h"
#include "generate/generate_workers.h"
#include "generate/generator.h"
#include "generate/station_table.h"
#include "memory/format.h"
#include "platform/console.h"

// ---- fixtures -----------------------------------------------------------------

static Arena *test_arena() {
    static Arena *arena = arena_create(1ull << 30, 8192, 32);
    return arena;
}

// The line text the loop must produce for a draw, made by the library directly.
static std::string expected_line(GenerateDraw draw) {
    char text[64];
    stbsp_snprintf(text, sizeof(text), "%.*s;%.1f\n", (int)draw.station->name.count,
                   (const char *)draw.station->name.bytes, draw.temperature);
    return text;
}

// A write buffer that sends its writes to a packet socket, so that every write
// arrives as one record and the sizes of the writes can be seen; or, for their
// bytes alone, down a pipe, in records of any size: a packet socket needs each
// 128 KiB record in kernel memory at once, and on a machine whose memory was
// full of page cache a send met ENOBUFS, where a pipe takes the bytes a page at
// a time and a full pipe makes the write wait.
struct RecordedWrites {
    int ends[2];  // read, write
    std::thread reader;
    std::vector<std::string> records;
    GenerateOutput output;

    explicit RecordedWrites(bool one_record_a_write = true) {
        int made = one_record_a_write ? socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) : pipe(ends);
        if (made != 0) ADD_FAILURE() << "socketpair or pipe";
        reader = std::thread([this] {
            std::vector<char> packet(2 * GENERATE_BUFFER_SIZE);
            for (;;) {
                ssize_t got = read(ends[0], packet.data(), packet.size());
                if (got <= 0) break;
                records.emplace_back(packet.data(), (size_t)got);
            }
        });
        output.file = (PlatformHandle)ends[1];
        output.buffer = arena_push_array(test_arena(), u8, GENERATE_BUFFER_SIZE);
        output.used = 0;
    }
    // Flushes nothing: what the buffer still holds stays there.
    void finish() {
        close(ends[1]);
        reader.join();
        close(ends[0]);
    }
};

static std::string lines_written(u64 seed, u64 line_count) {
    RecordedWrites writes(false);
    ConsoleCapture console;
    generator_state = seed;
    generate_lines(test_arena(), &writes.output, line_count);
    generate_output_flush(&writes.output);
    writes.finish();
    std::string all;
    for (const std::string &record : writes.records) all += record;
    return all;
}

// ---- draws ------------------------------------------------------------------

TEST(Generator, StepIsXorshift64) {
    EXPECT_EQ(xorshift64_step(0), 0u);
    EXPECT_EQ(xorshift64_step(1), 1082269761u);
    EXPECT_EQ(xorshift64_step(1082269761u), 1152992998833853505u);
}

struct TemperatureCase {
    u64 draw;
    f64 mean;
    f64 expected;
};

TEST(Generator, TemperatureRoundsProductAndSumSeparately) {
    const TemperatureCase cases[] = {
        // The first line from state 1: "Tirana", 15.2.
        {1152992998833853505u, 15.2, 10.82503875709812},
        // A fused multiply-add would give 0x1.b2424a3f136e3p+4 here ("Karonga").
        {14279964170112293133u, 24.4, 0x1.b2424a3f136e4p+4},
        // Also 0x1.67c3d7601c0d7p+4 fused ("Veracruz").
        {3846723190212005559u, 25.4, 0x1.67c3d7601c0d6p+4},
        // The ends of the band: nothing of a zero draw, all of the largest ones,
        // which convert to 2^64.
        {0, 15.2, 15.2 - 5.0},
        {0xFFFFFFFFFFFFFC00u, 15.2, 20.2},
        {0xFFFFFFFFFFFFFFFFu, -14.4, -9.399999999999999},
        // One below the halfway point converts to 2^64 - 2048 instead.
        {0xFFFFFFFFFFFFFBFFu, 15.2, 20.199999999999996},
        {0xFFFFFFFFFFFFFFFFu, 30.5, 35.5},
    };
    for (const TemperatureCase &test_case : cases) {
        SCOPED_TRACE(test_case.draw);
        EXPECT_EQ(generate_temperature(test_case.draw, test_case.mean), test_case.expected);
    }
}

TEST(Generator, DrawPicksStationByFirstStepAndAdvancesTwoSteps) {
    u64 state = 1;
    GenerateDraw draw = generate_draw(&state);
    EXPECT_EQ(draw.station, &station_table[370]);  // 1082269761 mod 413
    EXPECT_EQ(draw.temperature, 10.82503875709812);
    EXPECT_EQ(state, 1152992998833853505u);
}

// ---- line text ----------------------------------------------------------------

struct LineCase {
    u32 station;
    f64 temperature;
    const char *expected;
};

TEST(GenerateLine, RoundingAndSign) {
    const LineCase cases[] = {
        {0, 12.25, "Abha;12.3\n"},      // halfway rounds away from zero
        {0, -3.25, "Abha;-3.3\n"},
        {404, -0.03, "Yakutsk;-0.0\n"},  // a negative value keeps its sign
        {404, 0.04, "Yakutsk;0.0\n"},
        {24, 35.5, "Assab;35.5\n"},
        {135, -19.4, "Gjoa Haven;-19.4\n"},
        {123, 26.44, "Flores,  Pet\xC3\xA9n;26.4\n"},
        {197, -9.99, "Las Palmas de Gran Canaria;-10.0\n"},  // 32 bytes, the longest line
    };
    Arena *arena = test_arena();
    for (const LineCase &test_case : cases) {
        u64 position = arena_position(arena);
        StringSlice line = generate_format_line(arena, GenerateDraw{&station_table[test_case.station], test_case.temperature});
        EXPECT_EQ(std::string((const char *)line.bytes, line.count), test_case.expected);
        arena_pop_to(arena, position);
    }
}

// ---- the line loop ------------------------------------------------------------

TEST(GenerateLines, FirstLinesFromStateOne) {
    RecordedWrites writes;
    ConsoleCapture console;
    u64 position = arena_position(test_arena());
    generator_state = 1;
    generate_lines(test_arena(), &writes.output, 5);
    EXPECT_EQ(generator_state, 8332670729032836398u);
    // Nothing reaches the file before the buffer is full or flushed.
    EXPECT_EQ(std::string((const char *)writes.output.buffer, writes.output.used),
              "Tirana;10.8\nGeorge Town;32.5\nAnkara;16.6\nKaronga;27.1\nChristchurch;11.7\n");
    EXPECT_EQ(console.finish(), "Written 0 lines of measurements.\n");
    EXPECT_EQ(arena_position(test_arena()), position);
    generate_output_flush(&writes.output);
    writes.finish();
    ASSERT_EQ(writes.records.size(), 1u);
    EXPECT_EQ(writes.records[0].size(), 72u);
}

TEST(GenerateLines, StateZeroStaysZero) {
    EXPECT_EQ(lines_written(0, 3), "Abha;13.0\nAbha;13.0\nAbha;13.0\n");
    EXPECT_EQ(generator_state, 0u);
}

TEST(GenerateLines, WholeBuffersAndNoSplitLines) {
    const u64 line_count = 40000;
    RecordedWrites writes;
    ConsoleCapture console;
    generator_state = 0x0123456789ABCDEFu;
    generate_lines(test_arena(), &writes.output, line_count);
    generate_output_flush(&writes.output);
    writes.finish();

    std::string expected;
    u64 state = 0x0123456789ABCDEFu;
    for (u64 i = 0; i < line_count; i += 1) expected += expected_line(generate_draw(&state));
    EXPECT_EQ(generator_state, state);

    ASSERT_GE(writes.records.size(), 4u);
    std::string all;
    for (size_t i = 0; i < writes.records.size(); i += 1) {
        const std::string &record = writes.records[i];
        SCOPED_TRACE(i);
        if (i + 1 < writes.records.size()) {
            EXPECT_GE(record.size(), 131041u);
            EXPECT_LE(record.size(), 131072u);
        }
        EXPECT_EQ(record.back(), '\n');
        all += record;
    }
    EXPECT_EQ(all, expected);
}

TEST(GenerateOutput, LineThatFillsTheBufferExactlyWaitsForTheNext) {
    RecordedWrites writes;
    const std::string line32 = std::string(31, 'x') + "\n";
    const std::string line9 = "Abha;1.0\n";
    for (u32 i = 0; i < GENERATE_BUFFER_SIZE / 32; i += 1) {
        generate_output_append(&writes.output, slice_make((const u8 *)line32.data(), 32));
    }
    EXPECT_EQ(writes.output.used, GENERATE_BUFFER_SIZE);
    // The full buffer goes out when the next line arrives, not before.
    pollfd ready = {writes.ends[0], POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 0), 0);
    generate_output_append(&writes.output, slice_make((const u8 *)line9.data(), 9));
    generate_output_flush(&writes.output);
    generate_output_flush(&writes.output);  // an empty buffer writes nothing
    writes.finish();
    ASSERT_EQ(writes.records.size(), 2u);
    EXPECT_EQ(writes.records[0].size(), GENERATE_BUFFER_SIZE);
    EXPECT_EQ(writes.records[1], line9);
}

TEST(GenerateOutput, LineThatDoesNotFitSendsTheBufferFirst) {
    RecordedWrites writes;
    const std::string line31 = std::string(30, 'y') + "\n";
    const std::string line5 = "abcd\n";
    // 4228 lines of 31 bytes leave 4 bytes free: a 5-byte line does not fit.
    for (u32 i = 0; i < 4228; i += 1) generate_output_append(&writes.output, slice_make((const u8 *)line31.data(), 31));
    generate_output_append(&writes.output, slice_make((const u8 *)line5.data(), 5));
    generate_output_flush(&writes.output);
    writes.finish();
    ASSERT_EQ(writes.records.size(), 2u);
    EXPECT_EQ(writes.records[0].size(), 4228u * 31u);
    EXPECT_EQ(writes.records[1], line5);
}

// A blocking pipe write that a signal interrupts after some bytes went through
// returns that count: a short write. (With SA_RESTART, one interrupted before
// any byte starts again instead of failing.) The reader lets the pipe's one
// page fill, interrupts the writer, and empties it, over and over.
static void generate_test_interrupt(int) {}

TEST(GenerateOutput, ShortWritesGoOnWhereTheyStopped) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const int capacity = fcntl(ends[1], F_SETPIPE_SZ, 4096);
    ASSERT_GT(capacity, 0);
    struct sigaction action = {};
    struct sigaction saved = {};
    action.sa_handler = generate_test_interrupt;
    action.sa_flags = SA_RESTART;
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);

    // No two stretches alike, so bytes written again from the start show.
    std::string data(1 << 20, '\0');
    u64 state = 0x9E3779B97F4A7C15ull;
    for (char &byte : data) byte = (char)(state = xorshift64_step(state));
    std::thread writer([&] {
        generate_file_write((PlatformHandle)ends[1], (const u8 *)data.data(), (u32)data.size());
        close(ends[1]);
    });
    std::string received;
    u32 interrupts = 0;
    char buffer[1 << 16];
    for (;;) {
        pollfd readable = {ends[0], POLLIN, 0};
        poll(&readable, 1, -1);
        // Give the writer a moment to fill the page and block.
        int queued = 0;
        for (int wait = 0; wait < 1000 && !(readable.revents & POLLHUP); wait += 1) {
            ioctl(ends[0], FIONREAD, &queued);
            if (queued >= capacity) break;
            usleep(1);
        }
        if (queued >= capacity) {
            pthread_kill(writer.native_handle(), SIGUSR1);
            interrupts += 1;
        }
        ssize_t got = read(ends[0], buffer, sizeof(buffer));
        if (got <= 0) break;
        received.append(buffer, (size_t)got);
    }
    writer.join();
    close(ends[0]);
    sigaction(SIGUSR1, &saved, nullptr);
    EXPECT_GT(interrupts, 10u);
    EXPECT_EQ(received.size(), data.size());
    EXPECT_TRUE(received == data) << "the bytes arrived out of order";
}

TEST(GenerateProgress, Schedule) {
    std::vector<u64> indices;
    for (u64 index = 0; index < GENERATE_LINE_COUNT; index = generate_progress_next(index)) indices.push_back(index);
    ASSERT_EQ(indices.size(), 1009u);
    const u64 first[] = {0, 100000, 200000, 300000, 400000, 500000, 600000, 700000, 800000, 900000, 1000000, 2000000};
    for (size_t i = 0; i < sizeof(first) / sizeof(first[0]); i += 1) EXPECT_EQ(indices[i], first[i]);
    EXPECT_EQ(indices.back(), 999000000u);
    for (size_t i = 11; i < indices.size(); i += 1) EXPECT_EQ(indices[i], (u64)(i - 9) * 1000000u);
}

TEST(GenerateProgress, LinesPrintedByTheLoop) {
    GenerateOutput output;
    output.file = (PlatformHandle)open("/dev/null", O_WRONLY);
    output.buffer = arena_push_array(test_arena(), u8, GENERATE_BUFFER_SIZE);
    output.used = 0;
    ConsoleCapture console;
    generator_state = 7;
    generate_lines(test_arena(), &output, 1000001);
    close((int)output.file);
    EXPECT_EQ(console.finish(),
              "Written 0 lines of measurements.\n"
              "Written 100.00k lines of measurements.\n"
              "Written 200.00k lines of measurements.\n"
              "Written 300.00k lines of measurements.\n"
              "Written 400.00k lines of measurements.\n"
              "Written 500.00k lines of measurements.\n"
              "Written 600.00k lines of measurements.\n"
              "Written 700.00k lines of measurements.\n"
              "Written 800.00k lines of measurements.\n"
              "Written 900.00k lines of measurements.\n"
              "Written 1.00M lines of measurements.\n");
}

// ---- on several processors -------------------------------------------------------

// File writes and console lines go to one packet socket, so that they arrive
// in the order in which they were made: every write holds whole lines, and
// each progress line comes after the write that holds its line.
TEST(GenerateWorkers, ProgressLineFollowsTheWriteOfItsLine) {
    const u64 seed = 0x5DEECE66Dull;
    const u64 line_count = 300001;
    std::string expected = lines_written(seed, line_count);

    RecordedWrites writes;
    PlatformHandle saved_console = console_output;
    console_output = writes.output.file;
    generator_state = seed;
    u64 position = arena_position(test_arena());
    GenerateWorkers workers = generate_workers_create(test_arena(), 6, 4096, 24);
    generate_lines_parallel(test_arena(), &workers, writes.output.file, line_count);
    console_output = saved_console;
    writes.finish();

    const char *progress[] = {"0", "100.00k", "200.00k", "300.00k"};
    const u64 progress_index[] = {0, 100000, 200000, 300000};
    size_t progress_seen = 0;
    std::string file;
    u64 lines = 0;
    for (const std::string &record : writes.records) {
        if (record.rfind("Written ", 0) == 0) {
            ASSERT_LT(progress_seen, sizeof(progress) / sizeof(progress[0])) << record;
            EXPECT_EQ(record, std::string("Written ") + progress[progress_seen] + " lines of measurements.\n");
            EXPECT_GT(lines, progress_index[progress_seen]) << record;
            progress_seen += 1;
            continue;
        }
        ASSERT_FALSE(record.empty());
        EXPECT_EQ(record.back(), '\n');
        for (char byte : record) lines += byte == '\n';
        file += record;
    }
    EXPECT_EQ(progress_seen, 4u);
    EXPECT_EQ(lines, line_count);
    EXPECT_TRUE(file == expected);
    for (u32 i = 0; i < workers.slot_count; i += 1) {
        platform_memory_release(workers.slots[i].arena, workers.slots[i].arena->reserved);
    }
    arena_pop_to(test_arena(), position);
}

// ---- the lines as a whole ------------------------------------------------------

// Every line of a few million: a station of the table, a temperature of the
// right form within that station's band, and every station drawn.
TEST(GenerateFile, EveryLineWithinItsStationsBand) {
    const u64 line_count = 3000000;
    std::string text = lines_written(0x5DEECE66Dull, line_count);
    std::map<std::string, u32> index_of;
    for (u32 i = 0; i < station_count; i += 1) {
        index_of[std::string((const char *)station_table[i].name.bytes, station_table[i].name.count)] = i;
    }
    std::vector<u64> drawn(station_count, 0);
    u64 lines = 0;
    u64 negative_zeros = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "last line without a line feed";
        std::string line = text.substr(at, end - at);
        at = end + 1;
        lines += 1;
        size_t separator = line.find(';');
        ASSERT_NE(separator, std::string::npos) << line;
        auto station = index_of.find(line.substr(0, separator));
        ASSERT_NE(station, index_of.end()) << line;
        drawn[station->second] += 1;

        // -?(0|[1-9][0-9]?)\.[0-9]
        std::string value = line.substr(separator + 1);
        size_t digits = value[0] == '-' ? 1 : 0;
        size_t point = value.size() - 2;
        bool form = value.size() >= digits + 3 && value[point] == '.' && isdigit((unsigned char)value.back()) &&
                    point - digits <= 2 && !(point - digits == 2 && value[digits] == '0');
        for (size_t j = digits; form && j < point; j += 1) form = isdigit((unsigned char)value[j]);
        ASSERT_TRUE(form) << line;

        f64 mean = station_table[station->second].mean;
        f64 written = strtod(value.c_str(), nullptr);
        ASSERT_GE(written, mean - 5.0 - 0.05 - 1e-9) << line;
        ASSERT_LE(written, mean + 5.0 + 0.05 + 1e-9) << line;
        if (value == "-0.0") {
            negative_zeros += 1;
            ASSERT_TRUE(mean < 5.0 && mean > -5.05) << line;
        }
    }
    EXPECT_EQ(lines, line_count);
    EXPECT_GT(negative_zeros, 0u);
    for (u32 i = 0; i < station_count; i += 1) EXPECT_GT(drawn[i], 0u) << i;
}
