// Fixed-width names used throughout the tool. Only compiler-provided headers are
// included here: the tool links no C library.
#pragma once

#include <stddef.h>
#include <stdint.h>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int32_t s32;
typedef int64_t s64;
// GCC's 128-bit integers, on x86-64 for every system the tool builds for.
typedef __int128 s128;
typedef unsigned __int128 u128;
typedef double f64;

#define ARRAY_COUNT(array) ((u32)(sizeof(array) / sizeof((array)[0])))
