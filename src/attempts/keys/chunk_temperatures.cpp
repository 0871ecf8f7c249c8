/*
 * Fills a table with packed addends: "1.5" becomes 15 * 2^24 + 1, sum and count together.
 */
#include "chunk_temperatures.h"

TemperatureTable chunk_temperatures;

static void chunk_temperature_fold(TemperatureEntry *entry, TemperatureParts parts) {
    entry->integer = chunk_reading(temperature_tenths(parts));
}

void chunk_temperatures_make() { temperature_table_make(&chunk_temperatures, chunk_temperature_fold); }
