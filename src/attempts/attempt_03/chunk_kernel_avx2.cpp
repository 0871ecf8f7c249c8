// The chunk scan with 256-bit AVX2 compares and BMI1 bit scans, compiled for
// those alone by the target attribute of each function; the processor is asked
// before this kernel is chosen.
#include <immintrin.h>

#include "chunk_kernel.h"

#define CHUNK_TARGET __attribute__((target("avx2,bmi,bmi2")))

typedef __m256i ChunkBytes;

CHUNK_TARGET static inline ChunkBytes chunk_bytes_load(const u8 *bytes) {
    return _mm256_loadu_si256((const __m256i *)bytes);
}

typedef __m256i ChunkByte;

// Hidden from the compiler, which would otherwise make the constant anew
// after every call that the kernel may make.
CHUNK_TARGET static inline ChunkByte chunk_byte_splat(char byte) {
    ChunkByte splat = _mm256_set1_epi8(byte);
    __asm__("" : "+x"(splat));
    return splat;
}

// 64 for none: the 64-bit count needs no widening of the mask first, which
// would lengthen the chain from one line to the next.
CHUNK_TARGET static inline u64 chunk_bytes_find(ChunkBytes v, ChunkByte byte) {
    return _tzcnt_u64((u64)(u32)_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, byte)));
}

CHUNK_TARGET static inline ChunkBytes chunk_bytes_keep(ChunkBytes v, const u8 *mask) {
    return _mm256_and_si256(v, _mm256_loadu_si256((const __m256i *)mask));
}

CHUNK_TARGET static inline bool chunk_bytes_equal(ChunkBytes v, const u8 *stored) {
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_load_si256((const __m256i *)stored))) == -1;
}

// The name's bytes and its ";", from memory: a few cycles sooner than out of
// the key's register. bzhi keeps the whole word for counts of 64 and more.
CHUNK_TARGET static inline u64 chunk_name_word(const u8 *line, u64 name_length, ChunkBytes) {
    u64 word;
    __builtin_memcpy(&word, line, sizeof(word));
    return _bzhi_u64(word, (u32)(name_length * 8 + 8));
}

#include "chunk_kernel_body.h"

CHUNK_TARGET void chunk_kernel_avx2(ChunkTable *table, const u8 *view, u64 size, u64 begin, u64 end) {
    chunk_kernel_body(table, view, size, begin, end);
}
