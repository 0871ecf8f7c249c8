#include "station_key.h"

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

bool station_keys_equal(const u8 *a, const u8 *b) {
    u8 difference = 0;
    for (u32 i = 0; i < STATION_KEY_BYTES; i += 1) difference |= (u8)(a[i] ^ b[i]);
    return difference == 0;
}

u32 station_key_second_slot(const u8 *key, StringSlice name) {
    u64 hash = name.count;
    for (u32 i = 0; i < STATION_KEY_BYTES; i += 8) hash = station_key_mix(hash, station_key_word(key + i));
    u32 i = STATION_KEY_BYTES;
    for (; i + 8 <= name.count; i += 8) hash = station_key_mix(hash, station_key_word(name.bytes + i));
    if (i < name.count) {
        // The last bytes alone: none past the name is read.
        u64 word = 0;
        for (u32 k = 0; i + k < name.count; k += 1) word |= (u64)name.bytes[i + k] << (8 * k);
        hash = station_key_mix(hash, word);
    }
    // The top bits, after the multiplier has carried every byte into them.
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ull;
    return (u32)(hash >> (64 - STATION_KEY_HOME_BITS));
}
