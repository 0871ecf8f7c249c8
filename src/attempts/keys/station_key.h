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

// Whether a name that a table holds, by its key and its whole bytes, is
// `name` of `key`: the same key, and for names of STATION_KEY_BYTES or more
// bytes the same length and the same bytes past the key too. Word by word,
// since names that share their key may wait on it for every slot of their
// way.
bool station_key_names_equal(const u8 *held_key, StringSlice held, const u8 *key, StringSlice name);

// The tables' second probe. A name takes its home slot when that is free at
// its first reading, else the first free slot from this one on, one slot at
// a time, within STATION_KEY_SECOND_RUN slots (station_key_probe_next says
// what comes after them). The tables never free a slot, so a home slot never
// changes occupant, nor do the slots that a name passed on its way: a name is
// found in its home slot or on its own way before the first free slot, and a
// look-up ends at that slot, of a name that is new or dropped too. So the
// kernels' fast way reads the home slot alone, and names that share one
// (alike in their first 8 bytes and length) part at once instead of queueing
// in one run from it. A hash of the whole key and of every byte of a long name
// past it, so that names alike in their whole key part too.
u32 station_key_second_slot(const u8 *key, StringSlice name);

enum : u32 {
    // The slots of a name's second sequence that a look-up reads; past them
    // it goes on from the name's scattered slot.
    STATION_KEY_SECOND_RUN = 4,
};

// Where a look-up stands on a name's way through a table of
// STATION_KEY_HOMES slots: its home slot; its second slot and the slots
// after it, one at a time, STATION_KEY_SECOND_RUN in all; then its scattered
// slot and on by its scattered stride (station_key_scattered_hash). The home
// and second slots can be searched in advance: names alike in their first 8
// bytes and length share a home slot, and one name in 8192 of those shares a
// second slot too, so a file of such names would queue every look-up behind
// all of them. The scattered way, from a hash seeded per table, cannot be
// searched in advance, and since each step of it lands anywhere, names that
// crowd one stretch of slots lengthen it little more than the table's fill does:
// at most half of the slots are ever taken, so a look-up reads about two of
// them there. A name is claimed at the first free slot on its way, and the
// same way, which no freed slot ever cuts short, finds it again.
struct StationKeyProbe {
    u32 slot;    // the slot to read
    u32 stride;  // from one slot to the next
    u32 read;    // slots read before `slot`
};

static inline StationKeyProbe station_key_probe_at_home(u32 home) { return {home, 1, 0}; }

// Moves on from a slot that holds another name.
void station_key_probe_next(StationKeyProbe *probe, const u8 *key, StringSlice name, u64 seed);

// A hash of the whole key and of every byte of a long name past it, from
// `seed`. Every word goes through a bijection whose output bits each depend
// on all of its input bits, so that no difference between two names cancels
// later for most seeds, as it can in a hash that only multiplies.
u64 station_key_scattered_hash(const u8 *key, StringSlice name, u64 seed);

// A table's seed: from the time-stamp counter, so that it differs from run
// to run, where the slots a station takes do not show in any result.
u64 station_key_seed();
