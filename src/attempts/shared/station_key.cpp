/*
 * Builds a name's fixed-size, zero-padded key with its home slot number, and compares such keys.
 */
#include "station_key.h"

static u64 station_key_word(const u8 *key) {
    u64 value = 0;
    for (u32 i = 0; i < 8; i += 1) value |= (u64)key[i] << (8 * i);
    return value;
}

u32 station_key_of(StringSlice name, u8 *key) {
    for (u32 i = 0; i < STATION_KEY_BYTES; i += 1) key[i] = 0;
    u32 kept = name.count < STATION_KEY_BYTES ? name.count : STATION_KEY_BYTES;
    for (u32 i = 0; i < kept; i += 1) key[i] = name.bytes[i];
    if (name.count < STATION_KEY_BYTES) key[name.count] = ';';
    // The hash takes the whole name's length, even where the key holds only its first bytes; the
    // division turns a byte offset into a slot number.
    return (u32)(station_key_home_offset(station_key_word(key), name.count) / STATION_KEY_SLOT_BYTES);
}

bool station_keys_equal(const u8 *a, const u8 *b) {
    u8 difference = 0;
    for (u32 i = 0; i < STATION_KEY_BYTES; i += 1) difference |= (u8)(a[i] ^ b[i]);
    return difference == 0;
}
