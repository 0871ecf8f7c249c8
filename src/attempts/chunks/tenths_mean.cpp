#include "tenths_mean.h"

static const u64 TENTHS_MEAN_EXACT_LIMIT = 1ull << 53;

// The next 32 bits of the quotient's fraction: the remainder shifted left by
// 32 and divided; the divisor is below 2^68, so nothing overflows.
static u64 tenths_mean_fraction_bits(u128 *rest, u128 divisor) {
    u128 shifted = *rest << 32;
    *rest = shifted % divisor;
    return (u64)(shifted / divisor);
}

f64 tenths_mean(s128 sum_tenths, u64 count) {
    bool negative = sum_tenths < 0;
    u128 magnitude = negative ? (u128)0 - (u128)sum_tenths : (u128)sum_tenths;
    u128 divisor = (u128)count * 10;
    f64 mean;
    if (magnitude < TENTHS_MEAN_EXACT_LIMIT && divisor < TENTHS_MEAN_EXACT_LIMIT) {
        // Both are doubles without rounding, so the division rounds once.
        mean = (f64)(u64)magnitude / (f64)(u64)divisor;
    } else {
        // The quotient in fixed point with at least 60 significant bits, and a
        // sticky bit for whatever remains below them: converting that to a
        // double rounds as the exact quotient would. A whole part below 2^60
        // takes 64 fraction bits; without one the quotient is at least
        // 1 / divisor > 2^-68, and 128 fraction bits hold it.
        u128 whole = magnitude / divisor;
        u128 rest = magnitude % divisor;
        u128 fixed;
        f64 scale;
        if (whole >> 60 != 0) {
            fixed = whole;
            scale = 1.0;
        } else if (whole != 0) {
            u64 high = tenths_mean_fraction_bits(&rest, divisor);
            u64 low = tenths_mean_fraction_bits(&rest, divisor);
            fixed = (whole << 64) | ((u128)high << 32) | low;
            scale = 0x1p-64;
        } else {
            fixed = 0;
            for (u32 step = 0; step < 4; step += 1) fixed = (fixed << 32) | tenths_mean_fraction_bits(&rest, divisor);
            scale = 0x1p-128;
        }
        if (rest != 0) fixed |= 1;
        // The conversion rounds to nearest, ties to even; the scaling by a
        // power of two is exact.
        mean = (f64)fixed * scale;
    }
    return negative ? -mean : mean;
}
