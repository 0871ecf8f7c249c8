// The temperature texts that the fast attempts look up whole instead of
// parsing them: every text of the forms d.d, dd.d, -d.d and -dd.d (no other
// byte), keyed by the 8 bytes that end at its line feed, so that one compare
// tells both that a text is of these forms and that its line ends there. Each
// attempt keeps a table of its own of what it folds for such a text, made by
// the one generator here; any other text takes parse_temperature's rules.
#pragma once

#include "../frame/line_rules.h"

enum : u32 { TEMPERATURE_TABLE_SIZE = 1u << 12 };

enum : u64 {
    // No key has a non-zero lowest byte, and the key of a text of any other
    // length is 0, which a free entry does not hold either.
    TEMPERATURE_NO_KEY = ~0ull,
};

// A text of the forms, with the ";" before it and the line feed after it, as
// it lies in the top bytes of the 8 bytes that end at the line feed (a
// little-endian word), the bytes below it cleared. Another text of the same
// length gives another key, a key holds its length (its lowest byte kept is the
// ";"), and a text that no line feed follows is no key. By the text's length,
// from -65 to 63 (wrapped round when negative, as when the ";" lies after the
// line feed), the mask of those bytes: zero for all but lengths 3, 4 and 5. The
// table holds the mask of a length at length + TEMPERATURE_LINE_KEY_MASK_ZERO,
// so that a scan whose ";" and line feed indexes lie within 0 to 64 takes the
// mask without folding the length into range first.
enum : u64 { TEMPERATURE_LINE_KEY_MASK_ZERO = 65 };
extern const u64 TEMPERATURE_LINE_KEY_MASKS[129];

static inline u64 temperature_line_key_mask(s64 length) {
    return TEMPERATURE_LINE_KEY_MASKS[length + (s64)TEMPERATURE_LINE_KEY_MASK_ZERO];
}

// Found by search: this multiplier sends the 2,200 keys of those forms to
// 2,200 different entries of a table (the top 12 bits of the product), which
// the tests check. The keys' lowest byte is zero, so the search could look at
// them a byte lower, with the multiplier a byte lower too.
static const u64 TEMPERATURE_LINE_KEY_MULTIPLIER = 0x69983a798b897f5full << 8;

// A text's entry: its key, and what the table's owner folds for the text.
struct TemperatureEntry {
    u64 key;  // TEMPERATURE_NO_KEY in a free entry
    union {
        f64 value;
        s64 integer;
    };
};

// The byte offset of a key's entry in a table of TEMPERATURE_TABLE_SIZE entries.
static inline u64 temperature_line_entry_offset(u64 key) {
    static_assert(sizeof(TemperatureEntry) == 16 && TEMPERATURE_TABLE_SIZE == 1u << 12, "offset arithmetic");
    return ((key * TEMPERATURE_LINE_KEY_MULTIPLIER) >> 48) & 0xFFF0;
}

// The entry where a key would be; it holds the key only if the key is that of
// a text of the forms.
static inline const TemperatureEntry *temperature_table_entry(const TemperatureEntry *entries, u64 key) {
    return (const TemperatureEntry *)((const u8 *)entries + temperature_line_entry_offset(key));
}

// One per attempt that looks texts up, at a fixed place: the kernels address it
// by its symbol, which keeps a register free in their loops.
struct alignas(64) TemperatureTable {
    TemperatureEntry entries[TEMPERATURE_TABLE_SIZE];
    bool made;
};

// Calls `visit` for each of the 2,200 texts of the forms with its key, in one
// fixed order.
typedef void TemperatureFormVisit(void *context, StringSlice text, u64 key);
void temperature_forms_each(TemperatureFormVisit *visit, void *context);

// Writes what a table's owner folds for a text into its entry, from the
// text's parts as the line rules read them, so that an entry is what the
// exact path would fold too.
typedef void TemperatureFold(TemperatureEntry *entry, TemperatureParts parts);

// Makes the table on the first call: every entry free, then each text of the
// forms at its key's entry. Later calls change nothing, so a program that
// scans on several threads makes it before it starts them.
void temperature_table_make(TemperatureTable *table, TemperatureFold *fold);
