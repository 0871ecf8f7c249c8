#include "station_key.h"

#include "../../platform/processor.h"

// 8 bytes as a little-endian word, as x86-64 loads it.
static u64 station_key_word(const u8 *bytes) {
    u64 value;
    __builtin_memcpy(&value, bytes, sizeof(value));
    return value;
}

static u64 station_key_mix(u64 hash, u64 word) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 32);
}

u32 station_key_of(StringSlice name, u8 *key) {
    for (u32 i = 0; i < STATION_KEY_BYTES; i += 1) key[i] = 0;
    u32 kept = name.count < STATION_KEY_BYTES ? name.count : STATION_KEY_BYTES;
    for (u32 i = 0; i < kept; i += 1) key[i] = name.bytes[i];
    if (name.count < STATION_KEY_BYTES) key[name.count] = ';';
    return (u32)(station_key_home_offset(station_key_word(key), name.count) / STATION_KEY_SLOT_BYTES);
}

bool station_key_names_equal(const u8 *held_key, StringSlice held, const u8 *key, StringSlice name) {
    u64 difference = 0;
    for (u32 i = 0; i < STATION_KEY_BYTES; i += 8) {
        difference |= station_key_word(held_key + i) ^ station_key_word(key + i);
    }
    if (difference != 0) return false;
    if (name.count < STATION_KEY_BYTES) return true;
    if (held.count != name.count) return false;
    u32 i = STATION_KEY_BYTES;
    for (; i + 8 <= name.count; i += 8) {
        if (station_key_word(held.bytes + i) != station_key_word(name.bytes + i)) return false;
    }
    // The last word ends where the names end; the bytes it reads again
    // before i are equal already.
    return i == name.count ||
           station_key_word(held.bytes + name.count - 8) == station_key_word(name.bytes + name.count - 8);
}

// The key's words, then those of the rest of a long name, each folded into
// the hash by `mix`.
template <typename Mix>
static u64 station_key_fold_words(u64 hash, const u8 *key, StringSlice name, Mix mix) {
    for (u32 i = 0; i < STATION_KEY_BYTES; i += 8) hash = mix(hash, station_key_word(key + i));
    u32 i = STATION_KEY_BYTES;
    for (; i + 8 <= name.count; i += 8) hash = mix(hash, station_key_word(name.bytes + i));
    if (i < name.count) {
        // The last bytes alone: none past the name is read.
        u64 word = 0;
        for (u32 k = 0; i + k < name.count; k += 1) word |= (u64)name.bytes[i + k] << (8 * k);
        hash = mix(hash, word);
    }
    return hash;
}

u32 station_key_second_slot(const u8 *key, StringSlice name) {
    u64 hash = station_key_fold_words(name.count, key, name, station_key_mix);
    // The top bits, after the multiplier has carried every byte into them.
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ull;
    return (u32)(hash >> (64 - STATION_KEY_HOME_BITS));
}

// MurmurHash3's 64-bit finalizer: a bijection, every output bit of which
// depends on every input bit.
static u64 station_key_scramble(u64 word) {
    word ^= word >> 33;
    word *= 0xFF51AFD7ED558CCDull;
    word ^= word >> 33;
    word *= 0xC4CEB9FE1A85EC53ull;
    word ^= word >> 33;
    return word;
}

u64 station_key_scattered_hash(const u8 *key, StringSlice name, u64 seed) {
    u64 hash = station_key_scramble(seed ^ name.count);
    return station_key_fold_words(hash, key, name,
                                  [](u64 folded, u64 word) { return station_key_scramble(folded ^ word); });
}

void station_key_probe_next(StationKeyProbe *probe, const u8 *key, StringSlice name, u64 seed) {
    probe->read += 1;
    if (probe->read == 1) {
        probe->slot = station_key_second_slot(key, name);
    } else if (probe->read == 1 + STATION_KEY_SECOND_RUN) {
        u64 hash = station_key_scattered_hash(key, name, seed);
        probe->slot = (u32)(hash >> (64 - STATION_KEY_HOME_BITS));
        // Odd, so that the way meets every slot before it meets one again.
        probe->stride = ((u32)hash & (STATION_KEY_HOMES - 1)) | 1;
    } else {
        probe->slot = (probe->slot + probe->stride) & (STATION_KEY_HOMES - 1);
    }
}

u64 station_key_seed() { return station_key_scramble(processor_timestamp()); }
