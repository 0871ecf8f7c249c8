#include "lean_temperatures.h"

#include "chunk_temperatures.h"
#include "../simd/simd_baseline.h"

alignas(64) TemperatureEntry lean_temperatures[LEAN_TEMPERATURE_ENTRIES];
static bool lean_temperatures_made;

// The index bits are the tally table's, so they tell every text of the forms
// apart too (the tests look each one up).
static void lean_temperatures_add(void *, StringSlice text, u64 key) {
    TemperatureEntry *entry = (TemperatureEntry *)lean_temperature_at(simd_extract_bits(key, LEAN_TEMPERATURE_INDEX_BITS));
    entry->key = key;
    entry->integer = chunk_reading(temperature_tenths(temperature_parts(text)));
}

void lean_temperatures_make() {
    if (lean_temperatures_made) return;
    for (TemperatureEntry &entry : lean_temperatures) entry = {TEMPERATURE_NO_KEY, {0.0}};
    temperature_forms_each(lean_temperatures_add, 0);
    lean_temperatures_made = true;
}
