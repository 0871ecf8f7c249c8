// KEPT OUT OF THE BUILD: the wide tally scan of four lines per step that was
// tried on 2027-01-03 and measured slower than the tally kernel
// (attempts_06_07.md, "Four lines per step"), in its last and fastest form,
// the one that uses AVX-512 VBMI, VBMI2 and DQ beside F, BW and VL. It was
// built as src/attempts/tally/wide_tally_body.h, included by
// kernels_avx512.cpp in place of tally_kernel_body.h, with wide_kernel_avx512
// calling wide_kernel_body and that file's SIMD_TARGET widened by
// "avx512dq,avx512vbmi,avx512vbmi2,popcnt" (only to measure it: the level's
// processor check does not ask for those). Two changes beside it made it
// build and hold to the tally kernel: tally_kernel_body.h's steps
// (everything before tally_kernel_body) moved to a header of their own,
// tally_steps.h, that this one includes (the AVX-512 level's file would
// otherwise leave tally_kernel_body unused), and chunk_min_bound /
// chunk_max_bound narrowed by one for every reading, not only for zero (see
// the note for why).
//
// The wide tally scan at the AVX-512 level: the tally scan's contract
// (tally_kernel.h), four lines per step. One 64-byte load and two compares
// into mask registers give a step's first four line feeds and ";" bytes; the
// four lines' temperature keys and name words are taken out of the bytes
// around the step by one permute each, their keys' entries compared in one
// vector compare, their home slots hashed in one vector.
// Each line's name compare and fold stay per line and in file order: the fold
// is exact, and a new name is claimed at its first line. A line that is not of
// the common form, or whose name is not in its home slot, ends the step before
// it; as the step's first line it takes the tally step (tally_steps.h),
// so the same lines take the same paths as in the tally kernel. Included
// after the level's primitives.
#pragma once

#include "tally_steps.h"

// GCC 12 takes the undefined upper lanes of its own 512-bit intrinsics for
// uninitialized values.
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

enum : u64 {
    WIDE_LINES = 4,
    // A step reads 64 bytes from its line and the 32 bytes from each of its
    // lines' starts (below 64): steps start this much before the window's
    // end at most, and 64 bytes before their cursor's end.
    WIDE_AFTER = 128,
    WIDE_BLOCK = 64,
};

// The byte offset of a key's entry in tally_temperatures, as
// tally_temperature_at(simd_extract_bits(tally_temperature_index_word(key),
// TALLY_TEMPERATURE_INDEX_BITS)) gives it, from the key unreversed: the low
// halves of bytes 6, 4 and 3 and bits 2 and 3 of byte 2, times 8. Bit 0 of the
// line feed's byte, the reversed word's lowest, is clear in every key of the
// forms and left out: another key finds some entry, which refuses it.
SIMD_TARGET static inline __m256i wide_temperature_offsets(__m256i key) {
    __m256i tenths = _mm256_and_si256(_mm256_srli_epi64(key, 44), _mm256_set1_epi64x(0xF0));
    __m256i units = _mm256_and_si256(_mm256_srli_epi64(key, 24), _mm256_set1_epi64x(0xF00));
    __m256i tens = _mm256_and_si256(_mm256_srli_epi64(key, 12), _mm256_set1_epi64x(0xF000));
    __m256i form = _mm256_and_si256(_mm256_srli_epi64(key, 2), _mm256_set1_epi64x(0x30000));
    return _mm256_or_si256(_mm256_or_si256(tenths, units), _mm256_or_si256(tens, form));
}

// The next line start after the lines of one step from `line`, as tally_step
// gives it. Only for lines from the window's TALLY_FAST_BEFORE-th byte on, at
// least WIDE_AFTER before its end and WIDE_BLOCK before the cursor's end.
SIMD_TARGET static inline const u8 *wide_step(const TallySteps &steps, const u8 *line, bool claim) {
    __m512i block = _mm512_loadu_si512((const void *)line);
    // The bytes from 8 before the line to 120 after it, for the permutes.
    __m512i before = _mm512_loadu_si512((const void *)(line - 8));
    __m512i after = _mm512_loadu_si512((const void *)(line + 56));
    __mmask64 feeds = _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8('\n'));
    __mmask64 semicolons = _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(';'));
    const __m512i iota = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44,
                                         43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24,
                                         23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    __m256i ends = _mm256_cvtepu8_epi64(_mm512_castsi512_si128(_mm512_maskz_compress_epi8(feeds, iota)));
    __m256i stops = _mm256_cvtepu8_epi64(_mm512_castsi512_si128(_mm512_maskz_compress_epi8(semicolons, iota)));
    __mmask8 found = (__mmask8)_bzhi_u32(0xF, (u32)__builtin_popcountll(feeds));
    // [0, e0 + 1, e1 + 1, e2 + 1].
    __m256i starts = _mm256_add_epi64(_mm256_alignr_epi64(ends, _mm256_set1_epi64x(-1), 3), _mm256_set1_epi64x(1));
    __m256i distances = _mm256_sub_epi64(ends, stops);
    __m256i lengths = _mm256_sub_epi64(stops, starts);
    __mmask8 common = found &
                      _mm256_cmp_epu64_mask(_mm256_sub_epi64(ends, starts), _mm256_set1_epi64x(31), _MM_CMPINT_LE) &
                      _mm256_cmp_epu64_mask(_mm256_sub_epi64(distances, _mm256_set1_epi64x(4)),
                                            _mm256_set1_epi64x(2), _MM_CMPINT_LE) &
                      _mm256_cmp_epu64_mask(lengths, _mm256_set1_epi64x(31), _MM_CMPINT_LE);
    // Each lane's byte index spread to its 8 bytes, then the 8 bytes that end
    // at the line feed (at e + 1 to e + 8 from `before`) and the name's first
    // 8 (at start + 8 to start + 15).
    const __m256i spread = _mm256_set_epi8(24, 24, 24, 24, 24, 24, 24, 24, 16, 16, 16, 16, 16, 16, 16, 16, 8, 8, 8, 8, 8,
                                           8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i key_bytes = _mm512_set1_epi64(0x0807060504030201ll);
    const __m512i name_bytes = _mm512_set1_epi64(0x0F0E0D0C0B0A0908ll);
    __m512i ends_spread = _mm512_castsi256_si512(_mm256_permutexvar_epi8(spread, ends));
    __m512i starts_spread = _mm512_castsi256_si512(_mm256_permutexvar_epi8(spread, starts));
    __m256i words = _mm512_castsi512_si256(
        _mm512_permutex2var_epi8(before, _mm512_add_epi8(ends_spread, key_bytes), after));
    __m256i names = _mm512_castsi512_si256(
        _mm512_permutex2var_epi8(before, _mm512_add_epi8(starts_spread, name_bytes), after));
    __m256i ones = _mm256_set1_epi64x(-1);
    __m256i kept = _mm256_sllv_epi64(ones, _mm256_slli_epi64(_mm256_sub_epi64(_mm256_set1_epi64x(7), distances), 3));
    __m256i keys = _mm256_maskz_and_epi64(common, words, kept);
    __m256i offsets = wide_temperature_offsets(keys);
    alignas(32) u64 entry_offsets[WIDE_LINES];
    _mm256_store_si256((__m256i *)entry_offsets, offsets);
    const TemperatureEntry *entries[WIDE_LINES];
    for (u64 lane = 0; lane < WIDE_LINES; lane += 1) entries[lane] = tally_temperature_at(entry_offsets[lane] / 8);
    __m256i held = _mm256_set_epi64x((s64)entries[3]->key, (s64)entries[2]->key, (s64)entries[1]->key, (s64)entries[0]->key);
    common &= _mm256_cmpeq_epi64_mask(held, keys);
    names = _mm256_andnot_si256(
        _mm256_sllv_epi64(ones, _mm256_add_epi64(_mm256_slli_epi64(lengths, 3), _mm256_set1_epi64x(8))), names);
    __m256i homes = _mm256_mullo_epi64(_mm256_add_epi64(names, lengths), _mm256_set1_epi64x((s64)STATION_KEY_MULTIPLIER));
    homes = _mm256_and_si256(_mm256_srli_epi64(homes, 64 - STATION_KEY_HOME_BITS - 6),
                             _mm256_set1_epi64x((STATION_KEY_HOMES - 1) << 6));
    alignas(32) u64 slots[WIDE_LINES];
    alignas(32) u64 line_starts[WIDE_LINES];
    alignas(32) u64 name_lengths[WIDE_LINES];
    _mm256_store_si256((__m256i *)slots, homes);
    _mm256_store_si256((__m256i *)line_starts, starts);
    _mm256_store_si256((__m256i *)name_lengths, lengths);
    for (u64 lane = 0; lane < WIDE_LINES; lane += 1) {
        const u8 *start = line + line_starts[lane];
        u64 name_length = name_lengths[lane];
        ChunkSlot *slot = (ChunkSlot *)((u8 *)steps.slots + slots[lane]);
        if (!((common >> lane) & 1) ||
            !simd_equal_through(simd_load(start), slot->key, 1ull << name_length, name_length)) {
            return lane == 0 ? tally_step(steps, line, claim) : start;
        }
        chunk_fold(steps.table, slot, entries[lane]->integer, steps.bytes, start, name_length);
    }
    return line + (u64)_mm256_extract_epi64(ends, 3) + 1;
}

// Where the wide steps of one cursor may go: before `end` (its end, less a
// block) and the window's wide end.
SIMD_TARGET static inline const u8 *wide_end(const u8 *window_wide_end, const u8 *first, const u8 *end) {
    const u8 *block_end = end - first > (s64)WIDE_BLOCK ? end - WIDE_BLOCK : first;
    return block_end < window_wide_end ? block_end : window_wide_end;
}

// tally_drain with wide steps where they may go.
SIMD_TARGET static const u8 *wide_drain(const TallySteps &steps, TallyFastLines fast, const u8 *window_wide_end,
                                        const u8 *line, const u8 *end) {
    const u8 *fast_end = end < fast.end ? end : fast.end;
    while (line < end && line < fast.first) line = tally_exact_step(steps, line, true);
    const u8 *steps_end = wide_end(window_wide_end, line, end);
    while (line < steps_end) {
        __builtin_prefetch(line + TALLY_PREFETCH_BYTES);
        line = wide_step(steps, line, true);
    }
    while (line < fast_end) line = tally_step(steps, line, true);
    while (line < end) line = tally_exact_step(steps, line, true);
    return line;
}

// wide_kernel_body was tally_kernel_body (tally_kernel_body.h) with these
// changes alone, so it is not repeated here:
// - beside `fast`, the window's wide end:
//     const u8 *window_wide_end = bytes + (window->end > WIDE_AFTER ? window->end - WIDE_AFTER : 0);
// - every tally_drain, but the first cursor's lines before fast.first, a
//   wide_drain with window_wide_end;
// - the main loop's ends wide_end(window_wide_end, cursor, third's end) in
//   place of first_fast_end, second_fast_end and third_fast_end, computed
//   after the first cursor's exact lines;
// - wide_step in place of tally_step in the main loop and in the first
//   cursor's loop alone, which takes TALLY_PARKED_LINES / WIDE_LINES steps
//   (doubled at every park) in place of TALLY_PARKED_LINES lines.
