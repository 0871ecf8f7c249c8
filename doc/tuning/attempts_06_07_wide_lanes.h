// KEPT OUT OF THE BUILD: the wide tally scan of one line per lane of eight
// cursors, tried on 2027-01-03 and measured four to five times slower than the
// tally kernel (attempts_06_07.md, "One line per lane"), although its common
// path is about 18 instructions a line: the 512-bit gathers that it rests on
// cost about 2 cycles an element on this processor. It was built as
// src/attempts/wide/wide_lanes_body.h, included by kernels_avx512.cpp in place
// of tally_kernel_body.h (which it includes), with wide_kernel_avx512 declared
// WIDE_LANES_TARGET and calling wide_lanes_body. One change beside it made it
// hold to the tally kernel in the kernel sets' test: chunk_min_bound and
// chunk_max_bound in chunk_table.h narrowed by one for every reading, not only
// for zero (`+ 1` and `- 1` in place of `+ (tenths == 0)` and
// `- (tenths == 0)`); without it the test fails, since lines of equal minima
// fold in another order. The level's processor check would also have to ask
// for DQ, CD, VBMI and VPOPCNTDQ.
//
// The wide tally scan at the AVX-512 level: one line per lane of eight
// cursors. A piece is cut into eight parts, each with its cursor in a 64-bit
// lane of one vector, and every step takes the next line of every part in the
// vector: the 32 bytes at each cursor by gathers, the ";" and line-feed bits
// of each lane by one transposing permute of the compares' masks, their first
// bits by population counts, the temperature key and entry, the name's home
// slot by a 64-bit multiply, the 32-byte name compare against the home slot's
// key, and the folds by a gather and a scatter of the slots' running words.
// A lane whose line is not of the common form, whose name is not in its home
// slot, or whose slot another lane of the step folds too, takes the tally step
// by itself after the vector's folds, in lane order; only the first lane
// claims new names, as the tally body's first cursor does. Each part's last
// lines go the tally body's way, in file order.
//
// The tables it leaves equal the tally kernel's although it folds lines in
// another order: every reading equal to a station's minimum or maximum goes
// to chunk_fold_extreme (chunk_min_bound), which keeps the first by position.
#pragma once

#include <immintrin.h>

#include "../tally/tally_kernel_body.h"

// GCC 12 warns of the undefined vectors that its own gather intrinsics start from.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// What the step needs beyond the level's target: the 64-bit multiply (DQ),
// the conflict check (CD), the byte permute (VBMI) and the population count
// of 32-bit lanes (VPOPCNTDQ).
#define WIDE_LANES_TARGET \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512cd,avx512vbmi,avx512vpopcntdq,avx2,bmi,bmi2")))

enum : u64 {
    WIDE_LANES = 8,
    // Pieces shorter than this take the tally body.
    WIDE_LANES_SPLIT_BYTES = WIDE_LANES * 4096,
};

// A ChunkSlot's words, by byte offset.
enum : u64 {
    WIDE_SLOT_RUNNING = 32,
    WIDE_SLOT_LOW_BOUND = 40,
    WIDE_SLOT_BOUND_SPAN = 48,
};

// Where each lane stands, as offsets of the window's bytes, and where its fast
// lines end.
struct WideLanes {
    u64 at[WIDE_LANES];
    u64 fast_end[WIDE_LANES];
};

// The lanes of `lanes` in `todo` by the tally step, in lane order: false if a
// lane other than the first met a name that the table does not hold yet.
WIDE_LANES_TARGET __attribute__((noinline)) static bool wide_lanes_step_apart(const TallySteps &steps, WideLanes *lanes,
                                                                            u32 todo) {
    bool parked = false;
    for (; todo != 0; todo &= todo - 1) {
        u32 lane = (u32)__builtin_ctz(todo);
        const u8 *next = tally_step(steps, steps.bytes + lanes->at[lane], lane == 0);
        if (next == TALLY_STEP_PARKED) {
            parked = true;
        } else {
            lanes->at[lane] = (u64)(next - steps.bytes);
        }
    }
    return !parked;
}

// The lines of minimum or maximum readings that the vector's folds added.
WIDE_LANES_TARGET __attribute__((noinline, cold)) static void wide_lanes_extremes(const TallySteps &steps,
                                                                                const u64 *at, const u64 *homes,
                                                                                const u64 *name_lengths,
                                                                                u32 todo) {
    for (; todo != 0; todo &= todo - 1) {
        u32 lane = (u32)__builtin_ctz(todo);
        chunk_fold_extreme_line(steps.table, (ChunkSlot *)((u8 *)steps.slots + homes[lane]), steps.bytes,
                                steps.bytes + at[lane], name_lengths[lane]);
    }
}

// Steps while every lane is before its fast end: false when one parked.
WIDE_LANES_TARGET static bool wide_lanes_run(const TallySteps &steps, WideLanes *lanes) {
    const u8 *bytes = steps.bytes;
    const u8 *slots = (const u8 *)steps.slots;
    const u8 *entries = (const u8 *)chunk_temperatures.entries;
    const __m512i semicolon = _mm512_set1_epi8(';');
    const __m512i line_feed = _mm512_set1_epi8('\n');
    const __m512i ones = _mm512_set1_epi64(-1);
    // Byte 8 * lane + word of the masks' vector, whose word w holds byte
    // `lane` of the w-th mask: the 8 by 8 transpose of its bytes.
    const __m512i transpose = _mm512_set_epi64(0x3f372f271f170f07, 0x3e362e261e160e06, 0x3d352d251d150d05,
                                               0x3c342c241c140c04, 0x3b332b231b130b03, 0x3a322a221a120a02,
                                               0x3931292119110901, 0x3830282018100800);
    // By the distance from the ";" to the line feed, 4 to 6, the key's mask
    // (chunk_temperature_key_mask); other distances leave the lane.
    const __m512i key_masks = _mm512_set_epi64(0, (s64)(~0ull << 8), (s64)(~0ull << 16), (s64)(~0ull << 24), 0, 0, 0, 0);
    const __m512i low_words = _mm512_set1_epi64(0xffffffff);
    __m512i at = _mm512_loadu_si512(lanes->at);
    const __m512i fast_end = _mm512_loadu_si512(lanes->fast_end);
    while (_mm512_cmplt_epu64_mask(at, fast_end) == 0xff) {
        __m512i word0 = _mm512_i64gather_epi64(at, bytes, 1);
        __m512i word1 = _mm512_i64gather_epi64(at, bytes + 8, 1);
        __m512i word2 = _mm512_i64gather_epi64(at, bytes + 16, 1);
        __m512i word3 = _mm512_i64gather_epi64(at, bytes + 24, 1);
        __m512i masks = _mm512_set_epi64(
            (s64)_cvtmask64_u64(_mm512_cmpeq_epi8_mask(word3, line_feed)),
            (s64)_cvtmask64_u64(_mm512_cmpeq_epi8_mask(word2, line_feed)),
            (s64)_cvtmask64_u64(_mm512_cmpeq_epi8_mask(word1, line_feed)),
            (s64)_cvtmask64_u64(_mm512_cmpeq_epi8_mask(word0, line_feed)),
            (s64)_cvtmask64_u64(_mm512_cmpeq_epi8_mask(word3, semicolon)),
            (s64)_cvtmask64_u64(_mm512_cmpeq_epi8_mask(word2, semicolon)),
            (s64)_cvtmask64_u64(_mm512_cmpeq_epi8_mask(word1, semicolon)),
            (s64)_cvtmask64_u64(_mm512_cmpeq_epi8_mask(word0, semicolon)));
        // Each lane: its ";" bits in the low half, its line-feed bits in the
        // high one; then the index of the lowest of each, 32 for none.
        __m512i bits = _mm512_permutexvar_epi8(transpose, masks);
        __m512i firsts = _mm512_popcnt_epi32(_mm512_andnot_si512(bits, _mm512_add_epi32(bits, ones)));
        __m512i name_length = _mm512_and_si512(firsts, low_words);
        __m512i line_end = _mm512_srli_epi64(firsts, 32);
        __m512i distance = _mm512_sub_epi64(line_end, name_length);
        __mmask8 lines =
            _mm512_cmple_epu64_mask(_mm512_sub_epi64(distance, _mm512_set1_epi64(4)), _mm512_set1_epi64(2));
        __m512i key = _mm512_and_si512(
            _mm512_mask_i64gather_epi64(ones, lines, _mm512_add_epi64(at, line_end), bytes - 7, 1),
            _mm512_permutexvar_epi64(distance, key_masks));
        __m512i entry = _mm512_and_si512(_mm512_srli_epi64(_mm512_mullo_epi64(key, _mm512_set1_epi64((s64)TEMPERATURE_LINE_KEY_MULTIPLIER)), 48),
                                         _mm512_set1_epi64(0xfff0));
        __m512i entry_key = _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), lines, entry, entries, 1);
        lines = _mm512_mask_cmpeq_epu64_mask(lines, entry_key, key);
        __m512i reading = _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), lines, entry, entries + 8, 1);
        // The name's key word: its bytes through the ";" (simd_key_word).
        __m512i kept_bits = _mm512_add_epi64(_mm512_slli_epi64(name_length, 3), _mm512_set1_epi64(8));
        __m512i past0 = _mm512_sllv_epi64(ones, kept_bits);
        __m512i name_word = _mm512_andnot_si512(past0, word0);
        __m512i home = _mm512_and_si512(
            _mm512_srli_epi64(_mm512_mullo_epi64(_mm512_add_epi64(name_word, name_length),
                                                 _mm512_set1_epi64((s64)STATION_KEY_MULTIPLIER)),
                              64 - STATION_KEY_HOME_BITS - 6),
            _mm512_set1_epi64((STATION_KEY_HOMES - 1) << 6));
        // The slot's key against the line's bytes through the ";": the bits
        // past it are cleared in each word's difference.
        __m512i key0 = _mm512_mask_i64gather_epi64(ones, lines, home, slots, 1);
        __m512i key1 = _mm512_mask_i64gather_epi64(ones, lines, home, slots + 8, 1);
        __m512i key2 = _mm512_mask_i64gather_epi64(ones, lines, home, slots + 16, 1);
        __m512i key3 = _mm512_mask_i64gather_epi64(ones, lines, home, slots + 24, 1);
        __m512i past1 = _mm512_sllv_epi64(ones, _mm512_subs_epu16(kept_bits, _mm512_set1_epi64(64)));
        __m512i past2 = _mm512_sllv_epi64(ones, _mm512_subs_epu16(kept_bits, _mm512_set1_epi64(128)));
        __m512i past3 = _mm512_sllv_epi64(ones, _mm512_subs_epu16(kept_bits, _mm512_set1_epi64(192)));
        // (a ^ b) & ~c, 0x14
        __m512i differ = _mm512_ternarylogic_epi64(
            _mm512_ternarylogic_epi64(
                _mm512_ternarylogic_epi64(word0, key0, past0, 0x14),
                _mm512_ternarylogic_epi64(word1, key1, past1, 0x14),
                _mm512_ternarylogic_epi64(word2, key2, past2, 0x14), 0xfe),
            _mm512_ternarylogic_epi64(word3, key3, past3, 0x14), _mm512_setzero_si512(), 0xfc);
        lines = _mm512_mask_testn_epi64_mask(lines, differ, differ);
        // Of lanes that fold into one slot, the first folds in the vector.
        __m512i earlier = _mm512_maskz_conflict_epi64(lines, home);
        lines &= ~_mm512_mask_test_epi64_mask(lines, earlier, _mm512_broadcastmb_epi64(lines));
        __m512i running = _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), lines, home, slots + WIDE_SLOT_RUNNING, 1);
        __m512i low_bound = _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), lines, home, slots + WIDE_SLOT_LOW_BOUND, 1);
        __m512i bound_span = _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), lines, home, slots + WIDE_SLOT_BOUND_SPAN, 1);
        _mm512_mask_i64scatter_epi64((void *)(slots + WIDE_SLOT_RUNNING), lines, home,
                                     _mm512_add_epi64(running, reading), 1);
        __mmask8 extremes = _mm512_mask_cmpgt_epu64_mask(lines, _mm512_sub_epi64(reading, low_bound), bound_span);
        __m512i next = _mm512_mask_add_epi64(at, lines, at, _mm512_add_epi64(line_end, _mm512_set1_epi64(1)));
        if (__builtin_expect(extremes != 0, 0)) {
            u64 homes[WIDE_LANES], name_lengths[WIDE_LANES];
            _mm512_storeu_si512(homes, home);
            _mm512_storeu_si512(name_lengths, name_length);
            _mm512_storeu_si512(lanes->at, at);
            wide_lanes_extremes(steps, lanes->at, homes, name_lengths, extremes);
        }
        at = next;
        if (__builtin_expect(lines != 0xff, 0)) {
            _mm512_storeu_si512(lanes->at, at);
            bool going = wide_lanes_step_apart(steps, lanes, (u32)(u8)~lines);
            at = _mm512_loadu_si512(lanes->at);
            if (!going) {
                _mm512_storeu_si512(lanes->at, at);
                return false;
            }
        }
    }
    _mm512_storeu_si512(lanes->at, at);
    return true;
}

// The tally body's contract (tally_kernel.h), with eight cursors.
WIDE_LANES_TARGET static u64 wide_lanes_body(ChunkTable *table, const TallyWindow *window, u64 start, u64 end) {
    if (end - start < WIDE_LANES_SPLIT_BYTES) return tally_kernel_body(table, window, start, end);
    table->kernel_levels_ran |= 1u << SIMD_LEVEL;
    const u8 *bytes = window->bytes;
    TallySteps steps = {table,       table->slots,          bytes, window->view, window->size,
                        simd_byte_held(';'), simd_byte_held('\n')};
    TallyFastLines fast = {bytes + window->begin + TALLY_FAST_BEFORE,
                           bytes + (window->end > TALLY_FAST_AFTER ? window->end - TALLY_FAST_AFTER : 0)};
    u64 fast_end = (u64)(fast.end - bytes);
    u64 bounds[WIDE_LANES + 1];
    u64 starts[WIDE_LANES];
    for (u64 lane = 0; lane < WIDE_LANES; lane += 1) bounds[lane] = start + (end - start) / WIDE_LANES * lane;
    bounds[WIDE_LANES] = end;
    starts[0] = start;
    // A part in which no line starts leaves its cursor at its end.
    for (u64 lane = 1; lane < WIDE_LANES; lane += 1) {
        starts[lane] = input_line_start_after(bytes, window->size, start, bounds[lane], bounds[lane + 1]);
    }
    WideLanes lanes;
    // The lines before the fast way's first go the exact way first.
    const u8 *first_end = bytes + bounds[1];
    lanes.at[0] = (u64)(tally_drain(steps, fast, bytes + start, first_end < fast.first ? first_end : fast.first) - bytes);
    for (u64 lane = 1; lane < WIDE_LANES; lane += 1) lanes.at[lane] = starts[lane];
    for (u64 lane = 0; lane < WIDE_LANES; lane += 1) {
        lanes.fast_end[lane] = bounds[lane + 1] < fast_end ? bounds[lane + 1] : fast_end;
    }
    u64 parked_lines = TALLY_PARKED_LINES;
    while (!wide_lanes_run(steps, &lanes)) {
        const u8 *line = bytes + lanes.at[0];
        const u8 *line_end = bytes + lanes.fast_end[0];
        for (u64 count = 0; count < parked_lines && line < line_end; count += 1) line = tally_step(steps, line, true);
        lanes.at[0] = (u64)(line - bytes);
        parked_lines *= 2;
    }
    // A part's lines run into the next part's first line, or, when the next
    // part has no line start, beyond it: the line start after the piece is
    // where the last part with a line start of its own ends.
    const u8 *after = bytes + end;
    for (u64 lane = 0; lane < WIDE_LANES; lane += 1) {
        const u8 *lane_after = tally_drain(steps, fast, bytes + lanes.at[lane], bytes + bounds[lane + 1]);
        if (lane == 0 || starts[lane] < bounds[lane + 1]) after = lane_after;
    }
    return (u64)(after - bytes);
}

#pragma GCC diagnostic pop
