// The key by which the fast attempts' tables find a station: a name's first
// bytes and the ";" after a short one, and the home slot that its first 8
// bytes and its length give in a table of STATION_KEY_HOMES slots of one
// cache line each. The kernels make both from a line's own bytes; the tables
// make them from a name (station_key_of).
#pragma once

#include "../../platform/string_slice.h"

enum : u32 {
    // The names shorter than this are keyed by their bytes and the ";" after
    // them; longer ones by their first bytes, with the rest compared apart.
    STATION_KEY_BYTES = 32,
    STATION_KEY_HOME_BITS = 13,
    STATION_KEY_HOMES = 1u << STATION_KEY_HOME_BITS,
    // The slots that home offsets address: one cache line each.
    STATION_KEY_SLOT_BYTES = 64,
};

// Chosen by search among odd multipliers: it gives each of the generator's 413
// stations a home slot of its own, so that none of them waits on a second probe.
static const u64 STATION_KEY_MULTIPLIER = 0x9994d0fcedb1837dull;

// The home slot of a key from its first 8 bytes as a little-endian word, and
// the name's length, as a byte offset into the slots.
static inline u64 station_key_home_offset(u64 word0, u64 length) {
    static_assert(STATION_KEY_SLOT_BYTES == 1u << 6, "offset arithmetic");
    return (((word0 + length) * STATION_KEY_MULTIPLIER) >> (64 - STATION_KEY_HOME_BITS - 6)) &
           ((STATION_KEY_HOMES - 1) << 6);
}

// A name's key (STATION_KEY_BYTES bytes written to `key`): a name shorter than
// STATION_KEY_BYTES followed by its ";" and zeros, or the first
// STATION_KEY_BYTES bytes of a longer name. No name is a prefix of another in
// this form, and a short key never equals a long one: only the short ones hold
// a ";". Returns the home slot's number.
u32 station_key_of(StringSlice name, u8 *key);

// Whether two keys are the same; names of STATION_KEY_BYTES or more bytes are
// the same only if their whole bytes are too.
bool station_keys_equal(const u8 *a, const u8 *b);

// The tables' second probe. A name takes its home slot when that is free at
// its first reading, else the first free slot from this one on, one slot at
// a time. The tables never free a slot, so a home slot never changes
// occupant, nor do the slots that a name passed on its way: a name is found
// in its home slot or on its own sequence before the first free slot, and a
// look-up ends at that slot, of a name that is new or dropped too. So the
// kernels' fast way reads the home slot alone, and names that share one
// (alike in their first 8 bytes and length) part at once instead of queueing
// in one run from it. A hash of the whole key and of every byte of a long name
// past it, so that names alike in their whole key part too.
u32 station_key_second_slot(const u8 *key, StringSlice name);
