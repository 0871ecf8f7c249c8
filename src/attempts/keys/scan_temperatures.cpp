/*
 * Fills a table once with each text's double, which scan_temperature_lookup returns on a key
 * match.
 */
#include "scan_temperatures.h"

TemperatureTable scan_temperatures;

static void scan_temperature_fold(TemperatureEntry *entry, TemperatureParts parts) {
    entry->value = temperature_value(parts);
}

void scan_temperatures_make() { temperature_table_make(&scan_temperatures, scan_temperature_fold); }
