#include "tally_temperatures.h"

#include "chunk_temperatures.h"
#include "lean_temperatures.h"
#include "../simd/simd_baseline.h"

alignas(64) TemperatureEntry tally_temperatures[TALLY_TEMPERATURE_ENTRIES];
static bool tally_temperatures_made;

// The index bits tell every text of the forms apart (the tests look each one
// up), so no entry is taken twice.
static void tally_temperatures_add(void *, StringSlice text, u64 key) {
    TemperatureEntry *entry = (TemperatureEntry *)tally_temperature_at(
        simd_extract_bits(tally_temperature_index_word(key), TALLY_TEMPERATURE_INDEX_BITS));
    entry->key = key;
    entry->integer = chunk_reading(temperature_tenths(temperature_parts(text)));
}

void tally_temperatures_make() {
    // The lean tally scan's, which the kernel sets hold beside the tally
    // kernel, made with it.
    lean_temperatures_make();
    if (tally_temperatures_made) return;
    for (TemperatureEntry &entry : tally_temperatures) entry = {TEMPERATURE_NO_KEY, {0.0}};
    temperature_forms_each(tally_temperatures_add, 0);
    tally_temperatures_made = true;
}
