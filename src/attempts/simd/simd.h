// The instruction-set layer of the kernels: the same primitives under the same
// names for every kernel level (kernel_level.h), one header per level that
// carries that level's primitives alone. A kernel body is written once against
// these names and compiled once per level, in that level's one file
// (kernels_<level>.cpp), which includes the level's header, sets SIMD_TARGET
// and SIMD_LEVEL, then includes every family's body. Two levels' kernels never
// meet in one file. Code outside the kernels is compiled for baseline x86-64 and
// may use simd_baseline.h.
//
// Every level's kernels file defines:
//   SIMD_TARGET                      the target attribute of every kernel
//                                    function of the level, the bodies' own
//                                    included; it includes what the level's
//                                    primitives need
//   SIMD_LEVEL                       its KERNEL_LEVEL_ number, which a kernel
//                                    marks as it runs
//
// Every level's header defines:
//   SimdBytes                        32 bytes of input in registers
//   SimdByte                         one byte in every lane, as simd_match takes it
//   simd_load(bytes)                 32 bytes from anywhere
//   simd_byte(byte)                  a SimdByte the compiler may make anew where
//                                    it is used
//   simd_byte_held(byte)             one hidden from the compiler, so that it is
//                                    made once and kept in a register across calls
//   simd_match(v, byte)              a bit for each lane equal to byte (bit i for
//                                    byte i), in the low 32 bits
//   simd_first(bits)                 the lowest set bit's index; for none 32 or
//                                    more, but always the same for a level
//   simd_find(v, byte)               simd_first(simd_match(v, byte))
//   simd_keep(v, mask)               v and the 32 bytes at mask
//   simd_equal(v, stored)            whether v is the 32 bytes at a 32-byte boundary
//   simd_equal_through(v, stored, stops, index)
//                                    whether bytes 0 to index of v are the first
//                                    of the 32 at a 32-byte boundary; index is
//                                    that of the lowest bit of stops (a simd_match)
//   simd_word_through(word, index)   an 8-byte word with the bytes after byte
//                                    index (below 32) cleared; the top bit of
//                                    byte index may go too
//   simd_key_word(line, index, key)  the first 8 bytes of key, a little-endian
//                                    word, where key is the 32 bytes at line with
//                                    bytes 0 to index kept (simd_keep by
//                                    simd_mask_through(index), index below 31),
//                                    from wherever this level has them soonest
//   simd_extract_bits(value, mask)   the bits of value under the mask's set bits,
//                                    packed from bit 0 up (pext); a loop of
//                                    shifts at a level without BMI2, so that
//                                    code outside the kernels makes tables by it
//   SIMD_EXTRACT_BITS_FAST           whether that is one instruction, for a body
//                                    to choose another lookup where it is not
//   simd_fold_pairs(figures, value)  four doubles at a 32-byte boundary, a count
//                                    and a sum, a minimum and a negated maximum:
//                                    one more count, value added to the sum, and
//                                    the strict minimum with value and -value
#pragma once

#include "../../platform/base_types.h"
#include "kernel_level.h"

// 32 bytes of 0xFF, then 32 of zero.
extern const u8 SIMD_MASK_BYTES[64];

// The 32-byte mask that keeps bytes 0 to index (below 32) and clears the rest.
static inline const u8 *simd_mask_through(u64 index) { return SIMD_MASK_BYTES + 31 - index; }

// 8 bytes from anywhere, as a little-endian word.
static inline u64 simd_word_load(const u8 *bytes) {
    u64 word;
    __builtin_memcpy(&word, bytes, sizeof(word));
    return word;
}
