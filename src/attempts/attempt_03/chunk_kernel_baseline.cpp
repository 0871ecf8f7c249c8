// The chunk scan on baseline x86-64: 128-bit SSE2 compares in pairs. It runs
// on every x86-64 processor.
#include <emmintrin.h>

#include "chunk_kernel.h"

#define CHUNK_TARGET

struct ChunkBytes {
    __m128i low;
    __m128i high;
};

static inline ChunkBytes chunk_bytes_load(const u8 *bytes) {
    return {_mm_loadu_si128((const __m128i *)bytes), _mm_loadu_si128((const __m128i *)(bytes + 16))};
}

typedef __m128i ChunkByte;

// Hidden from the compiler, which would otherwise make the constant anew
// after every call that the kernel may make.
static inline ChunkByte chunk_byte_splat(char byte) {
    ChunkByte splat = _mm_set1_epi8(byte);
    __asm__("" : "+x"(splat));
    return splat;
}

static inline u64 chunk_bytes_find(ChunkBytes v, ChunkByte byte) {
    u64 bits = (u32)_mm_movemask_epi8(_mm_cmpeq_epi8(v.low, byte)) |
               ((u32)_mm_movemask_epi8(_mm_cmpeq_epi8(v.high, byte)) << 16);
    return (u64)__builtin_ctzll(bits | (1ull << 32));
}

static inline ChunkBytes chunk_bytes_keep(ChunkBytes v, const u8 *mask) {
    return {_mm_and_si128(v.low, _mm_loadu_si128((const __m128i *)mask)),
            _mm_and_si128(v.high, _mm_loadu_si128((const __m128i *)(mask + 16)))};
}

static inline bool chunk_bytes_equal(ChunkBytes v, const u8 *stored) {
    __m128i low = _mm_cmpeq_epi8(v.low, _mm_load_si128((const __m128i *)stored));
    __m128i high = _mm_cmpeq_epi8(v.high, _mm_load_si128((const __m128i *)(stored + 16)));
    return _mm_movemask_epi8(_mm_and_si128(low, high)) == 0xFFFF;
}

static inline u64 chunk_name_word(const u8 *, u64, ChunkBytes key) { return (u64)_mm_cvtsi128_si64(key.low); }

#include "chunk_kernel_body.h"

void chunk_kernel_baseline(ChunkTable *table, const u8 *view, u64 size, u64 begin, u64 end) {
    chunk_kernel_body(table, view, size, begin, end);
}
