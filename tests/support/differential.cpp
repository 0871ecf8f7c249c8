/*
 * Runs the registered attempts over one input and returns a text for each way in which a run
 * departs from the registry's first entry. differential_run copies the input against an
 * inaccessible page, builds the expected map there, then builds one map per attempt, kernel level
 * and shape and hands each pair to differential_compare. That looks at the slots first and turns
 * to result lines when the slots disagree. Maps and formatted texts share one static arena, so
 * whoever takes space from it gives it back in reverse order, and what must outlive that is copied
 * into a std::string.
 */
#include "differential.h"

#include <string.h>

#include "attempts/frame/attempt_frame.h"
#include "attempts/frame/result_line.h"
#include "attempts/kernels/kernel_sets.h"
#include "bench/attempt_registry.h"
#include "memory/format.h"
#include "platform/platform.h"

// ---- guarded bytes ----------------------------------------------------------

GuardedBytes::GuardedBytes(const u8 *data, u64 count, GuardPlacement placement) {
    u64 page = platform_page_size();
    // Rounds up to whole pages: with pages of 4096 bytes, 5000 bytes take (5000 + 4095) / 4096 =
    // 2. An empty input would take none, and is given one so that there is still a page to commit.
    u64 data_pages = (count + page - 1) / page;
    if (data_pages == 0) data_pages = 1;
    // A guard page on each side; only the data pages are ever committed.
    span = (data_pages + 2) * page;
    pages = (u8 *)platform_memory_reserve(span);
    if (!pages || !platform_memory_commit(pages + page, data_pages * page)) {
        if (pages) platform_memory_release(pages, span);
        // The destructor still runs after this early return; null keeps it from releasing the span
        // a second time.
        pages = nullptr;
        return;
    }
    // With GUARD_AFTER the last byte touches the page behind, so reading one byte too far faults:
    // 5000 bytes in two pages of 4096 start 8192 - 5000 = 3192 bytes into them, usually unaligned.
    // Otherwise the first byte touches the page in front, which catches reads before the start.
    u8 *start = placement == GUARD_AFTER ? pages + page + data_pages * page - count : pages + page;
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (count) memcpy(start, data, count);
    bytes = start;
    size = count;
}

GuardedBytes::~GuardedBytes() {
    if (pages) platform_memory_release(pages, span);
}

// ---- result lines -------------------------------------------------------------

static void differential_append(void *context, StringSlice text) {
    ((std::string *)context)->append((const char *)text.bytes, text.count);
}

// Made at the first call and kept for the rest of the process, so each user notes the position and
// returns to it, or the space would grow with every comparison.
static Arena *differential_arena() {
    static Arena *arena;
    if (!arena) arena = arena_create(1ull << 32, 1ull << 16, 32);
    return arena;
}

std::string differential_result_line(const StationMap *map) {
    std::string line;
    Arena *arena = differential_arena();
    u64 position = arena_position(arena);
    // The callback appends each piece to the string, so the line owns its bytes by the time the
    // arena is popped.
    result_line_emit(arena, map, differential_append, &line);
    arena_pop_to(arena, position);
    return line;
}

// A number as the tool's formatter writes it.
static std::string differential_format(const char *format, f64 value) {
    Arena *arena = differential_arena();
    u64 position = arena_position(arena);
    StringSlice text = format_to_arena(arena, format, value);
    // Copied out before the pop, since the formatted bytes belong to the arena.
    std::string result((const char *)text.bytes, text.count);
    arena_pop_to(arena, position);
    return result;
}

// ---- comparing ------------------------------------------------------------------

static std::string differential_excerpt(const std::string &line, size_t at) {
    // Shows up to 60 bytes before the difference and 100 from it on: a difference at byte 100
    // gives bytes 40 to 199, one at byte 30 starts at 0.
    size_t from = at > 60 ? at - 60 : 0;
    std::string excerpt = line.substr(from, 160);
    std::string shown;
    // Unsigned, so that bytes from 0x80 up give shifts of 0 to 15 as indexes into the digits. The
    // two bytes 0xC3 0xA9 appear as \xc3\xa9.
    for (unsigned char c : excerpt) {
        if (c >= 0x20 && c < 0x7F) {
            shown += (char)c;
        } else {
            static const char digits[] = "0123456789abcdef";
            shown += "\\x";
            shown += digits[c >> 4];
            shown += digits[c & 15];
        }
    }
    return (from > 0 ? "..." : "") + shown;
}

static std::string differential_line_difference(const std::string &expected, const std::string &actual) {
    // Where one line is the beginning of the other, this stops at the shorter one's length, which
    // substr still accepts as a start and shows what led up to the end.
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) at += 1;
    return "result lines differ at byte " + std::to_string(at) + "\n  Attempt 01: " +
           differential_excerpt(expected, at) + "\n  this one:   " + differential_excerpt(actual, at);
}

static std::string differential_slot_name(const StationStats *slot) {
    return std::string((const char *)slot->name.bytes, slot->name.count);
}

// Seventeen significant digits tell any two different finite doubles apart, so sums one bit apart
// do not look equal in the message.
static std::string differential_format_exactly(f64 value) { return differential_format("%.17g", value); }

// For an attempt that adds in file order, more than the line: the same stations
// in the same slots with the same count and the same bits of sum, minimum and
// maximum, so that additions in another order show even where the mean's text
// happens to agree.
static std::string differential_slot_difference(const StationMap *expected, const StationMap *actual) {
    for (u32 i = 0; i < expected->capacity; i += 1) {
        const StationStats *a = &expected->slots[i];
        const StationStats *b = &actual->slots[i];
        if (a->name.count == 0 && b->name.count == 0) continue;
        bool same = a->name.count == b->name.count && differential_slot_name(a) == differential_slot_name(b) &&
                    a->count == b->count && memcmp(&a->sum, &b->sum, sizeof(f64)) == 0 &&
                    memcmp(&a->min, &b->min, sizeof(f64)) == 0 && memcmp(&a->max, &b->max, sizeof(f64)) == 0;
        if (!same) {
            return "slot " + std::to_string(i) + " differs: count " + std::to_string(a->count) + " and " +
                   std::to_string(b->count) + ", sums " + differential_format_exactly(a->sum) + " and " +
                   differential_format_exactly(b->sum);
        }
    }
    return "";
}

// Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to one with the same bits.
static bool differential_same_bits(f64 a, f64 b) { return memcmp(&a, &b, sizeof(f64)) == 0; }

// Whether the tables hold, slot by slot, the same names and counts and the
// same bits of minimum and maximum, and means of the same text; with
// `bit_for_bit` the same bits of sum too. Then their result lines are equal,
// as the same function makes them from the slots in order, and nothing but a
// differing mean needs formatting. False does not mean that the lines differ:
// names that differ after a NUL print the same, for instance.
static bool differential_slots_agree(const StationMap *expected, const StationMap *actual, bool bit_for_bit) {
    if (expected->capacity != actual->capacity) return false;
    for (u32 i = 0; i < expected->capacity; i += 1) {
        const StationStats *a = &expected->slots[i];
        const StationStats *b = &actual->slots[i];
        if (a->name.count != b->name.count) return false;
        // A name of length zero stands for an unused slot. The lengths were just found equal, so
        // both are unused and their other fields do not matter.
        if (a->name.count == 0) continue;
        if (memcmp(a->name.bytes, b->name.bytes, a->name.count) != 0 || a->count != b->count ||
            !differential_same_bits(a->min, b->min) || !differential_same_bits(a->max, b->max)) {
            return false;
        }
        // The counts are equal by now, so equal sums give equal means and need no formatting.
        if (differential_same_bits(a->sum, b->sum)) continue;
        if (bit_for_bit) return false;
        // As result_line_emit makes and prints the mean.
        f64 mean_a = a->sum / (f64)a->count;
        f64 mean_b = b->sum / (f64)b->count;
        // Means of 0.09999999999999999 and 0.10000000000000002 differ in bits but both print as
        // 0.1, so the slot still agrees.
        if (!differential_same_bits(mean_a, mean_b) &&
            differential_format("%.1f", mean_a) != differential_format("%.1f", mean_b)) {
            return false;
        }
    }
    return true;
}

// An empty result means agreement. Disagreeing slots are not yet a difference: if the lines turn
// out equal, that is enough unless bit_for_bit is set, in which case the first differing slot is
// described.
std::string differential_compare(const StationMap *expected, const StationMap *actual, bool bit_for_bit) {
    if (differential_slots_agree(expected, actual, bit_for_bit)) return "";
    std::string expected_line = differential_result_line(expected);
    std::string actual_line = differential_result_line(actual);
    if (expected_line != actual_line) return differential_line_difference(expected_line, actual_line);
    return bit_for_bit ? differential_slot_difference(expected, actual) : "";
}

// ---- every attempt in the plan's kernel levels, shapes and placements ---

static std::string differential_label(const Attempt *attempt) {
    return std::string((const char *)attempt->label.bytes, attempt->label.count);
}

static std::string differential_shape_name(const AttemptShape *shape, const AttemptOptions *options) {
    std::string name = shape->what;
    // The size is named when the plan's floor has raised it: a shape of 16 under a floor of 64
    // adds "(chunks of 64 bytes)".
    if (options->chunk_bytes != shape->chunk_bytes) {
        name += " (chunks of " + std::to_string(options->chunk_bytes) + " bytes)";
    }
    return name;
}

// The plan's kernel_levels and shapes are indexed by position in the registry, so they need an
// entry for each attempt after the first. An empty result means that no run differed.
std::vector<std::string> differential_run(const std::string &input, const DifferentialPlan *plan) {
    std::vector<std::string> differences;
    Arena *arena = differential_arena();
    static const char *placement_names[GUARD_PLACEMENT_COUNT] = {"inaccessible page after",
                                                                 "inaccessible page before"};
    for (u32 p = 0; p < GUARD_PLACEMENT_COUNT; p += 1) {
        // Bit p of the mask selects placement p: a mask of 2 skips the first and runs the second.
        if ((plan->placements & (1u << p)) == 0) continue;
        GuardedBytes guarded((const u8 *)input.data(), input.size(), (GuardPlacement)p);
        if (!guarded.bytes) {
            // Reported as a difference, since an empty list would read as agreement.
            differences.push_back("cannot reserve guarded pages");
            break;
        }
        // Opened before the expected map is made and closed after the last attempt, so the map
        // outlives the inner scratch of each run.
        ArenaScratch placement = arena_scratch_begin(arena);
        const AttemptOptions as_the_tool_runs = {};
        AttemptReport report;
        StationMap expected =
            attempt_work_aggregate(arena, attempt_registry[0].work, guarded.bytes, guarded.size, &as_the_tool_runs,
                                   &report);
        // The comparisons format a line only where the slots differ; the
        // output function still meets every input's names.
        differential_result_line(&expected);
        for (u32 a = 1; a < attempt_registry_size; a += 1) {
            const Attempt *attempt = &attempt_registry[a];
            // An attempt without kernels runs once per shape, at no level.
            u32 level_count = attempt->runs_kernels ? KERNEL_LEVEL_COUNT : 1;
            for (u32 level = 0; level < level_count; level += 1) {
                // A level runs when both masks have its bit: 0b0111 and 0b0110 leave levels 1 and
                // 2. The masks do not matter for an attempt without kernels.
                u32 level_bits = differential_kernel_levels_supported() & plan->kernel_levels[a];
                if (attempt->runs_kernels && ((level_bits >> level) & 1) == 0) continue;
                for (u32 shape = 0; shape < attempt->shape_count; shape += 1) {
                    if (plan->shapes[a] != DIFFERENTIAL_EVERY_SHAPE && plan->shapes[a] != shape) continue;
                    const AttemptShape *row_shape = &attempt->shapes[shape];
                    u64 limit = row_shape->input_bytes_limit;
                    // A limit of 0 is no limit, and an input of exactly the limit still runs.
                    if (limit != 0 && input.size() > limit) continue;
                    AttemptOptions options = {};
                    options.kernel_level = attempt->runs_kernels ? &KERNEL_LEVELS[level] : nullptr;
                    options.workers = row_shape->workers;
                    options.chunk_bytes = row_shape->chunk_bytes;
                    options.buffer_bytes = row_shape->buffer_bytes;
                    options.reading_way = row_shape->reading_way;
                    // 0 leaves the size to the attempt.
                    if (options.chunk_bytes != 0 && options.chunk_bytes < plan->chunk_bytes_floor) {
                        options.chunk_bytes = plan->chunk_bytes_floor;
                    }
                    // Named only for a difference: most runs have none.
                    auto run_name = [&]() {
                        return differential_label(attempt) + ", " + differential_shape_name(row_shape, &options) +
                               (options.kernel_level ? std::string(", kernel ") + options.kernel_level->name
                                                     : std::string()) +
                               ", " + placement_names[p] + ": ";
                    };
                    ArenaScratch run = arena_scratch_begin(arena);
                    StationMap actual =
                        attempt_work_aggregate(arena, attempt->work, guarded.bytes, guarded.size, &options, &report);
                    // Floating-point sums depend on order: (0.1 + 0.2) + 0.3 is
                    // 0.6000000000000001, but 0.1 + (0.2 + 0.3) is 0.6. Hence the bits of the sum
                    // are held equal only for attempts that add in file order.
                    std::string difference = differential_compare(&expected, &actual, attempt->adds_in_file_order);
                    if (!difference.empty()) differences.push_back(run_name() + difference);
                    u32 forced_bits = options.kernel_level ? kernel_set_levels_marked(level) : 0;
                    // Tests for a subset, so running none of the allowed levels passes. With
                    // 0b0110 allowed, a report of 0b1010 leaves 0b1000 and is a difference; with
                    // no level forced, any reported level is.
                    if ((report.kernel_levels_ran & ~forced_bits) != 0) {
                        differences.push_back(run_name() + "kernel levels other than the forced one's ran (bits " +
                                              std::to_string(report.kernel_levels_ran) + ")");
                    }
                    u32 way_bit = 1u << options.reading_way;
                    // A shape that leaves the way to the attempt has nothing to check. For forced
                    // way 2 the bit is 4, so a report of 6 leaves 2 and is a difference.
                    if (options.reading_way != READING_WAY_CHOSEN && (report.reading_ways_read & ~way_bit) != 0) {
                        differences.push_back(run_name() + "reading ways other than the forced one read (bits " +
                                              std::to_string(report.reading_ways_read) + ")");
                    }
                    // Gives back this run's map before the next one; the messages are strings of
                    // their own and stay.
                    arena_scratch_end(run);
                }
            }
        }
        arena_scratch_end(placement);
    }
    return differences;
}

std::vector<std::string> differential_check(const std::string &input) {
    DifferentialPlan every_way = differential_plan_every_way();
    return differential_run(input, &every_way);
}
