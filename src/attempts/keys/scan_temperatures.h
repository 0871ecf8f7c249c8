// The temperature table of the in-order scan (scan_kernel.h): for every text of
// the forms of temperature_keys.h, the very double that parse_temperature
// makes of it, which Attempt 01 folds for that text, as the entries' value.
#pragma once

#include "temperature_keys.h"

// Made on the first call of scan_temperatures_make (station_index_create);
// the kernels address it by its fixed place.
extern TemperatureTable scan_temperatures;

void scan_temperatures_make();

// The value of a text of `length` bytes (the distance from its ";" to its line
// feed, wrapping round when the ";" lies after it, from -65 to 63) from the 8
// bytes that end at the byte after it. False when the text is not of the
// forms or that byte is no line feed: it then takes parse_temperature's rules.
// No length is checked apart: the key of any other length is 0.
static inline bool scan_temperature_lookup(u64 line8, u64 length, f64 *value) {
    u64 key = line8 & temperature_line_key_mask(length);
    const TemperatureEntry *entry = temperature_table_entry(scan_temperatures.entries, key);
    if (entry->key != key) return false;
    *value = entry->value;
    return true;
}
