// The few routines that the compiler emits calls to, for a program linked without
// the C library. String instructions keep the compiler from turning these loops
// back into calls to themselves.
#include "base_types.h"

extern "C" {

void *memcpy(void *destination, const void *source, size_t count) {
    void *result = destination;
    __asm__ volatile("rep movsb" : "+D"(destination), "+S"(source), "+c"(count) : : "memory");
    return result;
}

void *memmove(void *destination, const void *source, size_t count) {
    u8 *to = (u8 *)destination;
    const u8 *from = (const u8 *)source;
    if (to <= from || to >= from + count) return memcpy(destination, source, count);
    // Overlapping with the destination above the source: copy from the end down.
    to += count - 1;
    from += count - 1;
    __asm__ volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return destination;
}

void *memset(void *destination, int value, size_t count) {
    void *result = destination;
    __asm__ volatile("rep stosb" : "+D"(destination), "+c"(count) : "a"(value) : "memory");
    return result;
}

int memcmp(const void *left, const void *right, size_t count) {
    const u8 *a = (const u8 *)left;
    const u8 *b = (const u8 *)right;
    for (size_t i = 0; i < count; i += 1) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

size_t strlen(const char *text) {
    size_t length = 0;
    while (text[length]) length += 1;
    return length;
}
}
