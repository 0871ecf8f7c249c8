/*
 * Generates every short temperature text with its key and fills a caller's table from them.
 * temperature_forms_each builds the bytes that would end such a line and masks them;
 * temperature_table_make hands it a visitor that stores the key and lets the caller's fold write
 * the payload. Lookups apply the same masks, so stored and looked-up keys agree.
 */
#include "temperature_keys.h"

// Lengths -65 to 2, then 3, 4 and 5; the rest zero.
const u64 TEMPERATURE_LINE_KEY_MASKS[129] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xFFFFFFFFFF000000ull, 0xFFFFFFFFFFFF0000ull, 0xFFFFFFFFFFFFFF00ull,
};
static_assert(TEMPERATURE_LINE_KEY_MASK_ZERO + 3 == 4 * 17, "the three masks follow the 68 zeros");

void temperature_forms_each(TemperatureFormVisit *visit, void *context) {
    for (u32 negative = 0; negative < 2; negative += 1) {
        for (u32 tens = 0; tens <= 10; tens += 1) {
            for (u32 units_tenths = 0; units_tenths < 100; units_tenths += 1) {
                // tens 10: one digit before the point; otherwise two, "0" first included.
                u8 line[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', '\n'};
                u8 text[5];
                u32 length = 0;
                if (negative) text[length++] = '-';
                if (tens < 10) text[length++] = (u8)('0' + tens);
                text[length++] = (u8)('0' + units_tenths / 10);
                text[length++] = '.';
                text[length++] = (u8)('0' + units_tenths % 10);
                // For "1.5" the ";" lands in byte 3 and the text in bytes 4 to 6, right before the
                // line feed; the mask then clears the filler in bytes 0 to 2.
                line[6 - length] = ';';
                for (u32 i = 0; i < length; i += 1) line[7 - length + i] = text[i];
                u64 word = 0;
                for (u32 i = 0; i < 8; i += 1) word |= (u64)line[i] << (8 * i);
                // The slice points into this iteration's local buffer, so a visitor must not keep
                // it.
                visit(context, {text, length}, word & temperature_line_key_mask(length));
            }
        }
    }
}

struct TemperatureTableMaking {
    TemperatureTable *table;
    TemperatureFold *fold;
};

static void temperature_table_add(void *context, StringSlice text, u64 key) {
    TemperatureTableMaking *making = (TemperatureTableMaking *)context;
    TemperatureEntry *entry = (TemperatureEntry *)temperature_table_entry(making->table->entries, key);
    // A taken entry would leave this text to the exact path; the multiplier
    // is chosen so that none is.
    if (entry->key != TEMPERATURE_NO_KEY) return;
    entry->key = key;
    making->fold(entry, temperature_parts(text));
}

void temperature_table_make(TemperatureTable *table, TemperatureFold *fold) {
    if (table->made) return;
    // Zeroed entries would not do: 0 is the key of other lengths and would match them, and
    // temperature_table_add would take every entry as occupied.
    for (TemperatureEntry &entry : table->entries) entry = {TEMPERATURE_NO_KEY, {0.0}};
    TemperatureTableMaking making = {table, fold};
    temperature_forms_each(temperature_table_add, &making);
    table->made = true;
}
