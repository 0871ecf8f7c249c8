// Whether a station's printed mean is known from its exact figures alone, for
// an attempt that does not add in file order. Attempt 01 adds, in file order,
// the doubles that its parser makes and prints fl(S / n) with "%.1f"; such an
// attempt keeps the count n, the exact sum of tenths T and the largest
// magnitude L of a reading in tenths, but not the order. It needs none wherever
// every double that Attempt 01's mean could be prints the same text. With
// u = 2^-53 and mu = T / (10n), the exact mean:
//
// - A reading of t tenths, integer part i and tenths digit d (0 to 255), is
//   parsed as fl(i + fl(d * c)), c = fl(0.1) = 0.1 * (1 + 2^-54): within
//   u|t| / 10 + 1.5u(1 + 2u) d / 10 <= 3u|t| / 10 of t / 10, as d <= |t|. So
//   the n parsed readings add up to T / 10 within 3u * n * L / 10.
// - The k-th addition errs by at most u times its exact result, and the exact
//   sum of the first k parsed readings is at most k * (1 + 3u) * L / 10 in
//   magnitude, whatever their order; with the earlier errors compounded by at
//   most (1 + u)^n < 1 + 2^-12 (n <= 2^40), the additions err by at most
//   (1 + 2^-11) * u * L / 10 * n(n + 1) / 2 in all.
// - n is a double exactly, and the division errs by u * |S / n| at most, so every
//   mean lies within B = u * L / 10 * (5 + (1 + 2^-10) * (n + 1) / 2) of mu.
// - stb_sprintf's "%.1f" prints a double x with |x| < 2^51 as x rounded half
//   away from zero, exactly. For |x| >= 0.01 it scales x by 10^p, p <= 22, as
//   an exact double-double product P of 18 or 19 digits, truncates P to an
//   integer within 1 of it and rounds that integer at the tenths. A double that
//   is no halfway point h = k.k5 lies more than 2.2 units of P from one: with
//   x = m * 2^q, 2^52 <= m < 2^53 and q <= -2, 20x - (2k + 1) is 2^q times a
//   nonzero multiple of 4, so |x - h| >= 2^q / 5, and 10^p > 10^17 / 2^(53 + q).
//   Smaller magnitudes print as a zero; the sign is the sign bit's. So the
//   formatter needs no margin.
//
// So the text is certain when mu +- B holds no halfway point and, for a mean
// that rounds to a zero, not 0 either. In units of 1 / (20n) the mean is 2T,
// the halfway points are the odd multiples of n, so the distances are whole
// numbers: r or 2n - r to the nearest halfway point, r = (2T + n) mod 2n, and
// 2|T| to zero; and 20nB <= n * L * (n + 11 + ceil((n + 1) / 1024)) / 2^53.
// The decision compares 128-bit integers and rounds nothing. A zero sum, a
// halfway mean, a mean whose interval holds 0 or a count past 2^40 is refused,
// and the caller adds that station in file order. A certain mean's text is
// also that of fl(fl(T / 10) / n): fl(T / 10) is within u|T| / 10 of T / 10,
// well inside the sum's bound, so that double is the sum to place.
#pragma once

#include "../../platform/base_types.h"

enum : u64 {
    // Past it the compounding of the additions' errors is no longer bounded as
    // above.
    MEAN_CERTIFICATE_COUNT_LIMIT = 1ull << 40,
    // Above any reading's magnitude: (2^32 - 1) * 10 + 255 tenths.
    MEAN_CERTIFICATE_MAGNITUDE_LIMIT = 1ull << 36,
};

struct MeanCertificate {
    bool certain;
    // When certain: the sum to place beside the count, so that the result
    // line's sum / count prints the text; and that text, the mean in tenths
    // rounded half away from zero, with a "-" when negative is set ("-0.0" for
    // a negative mean that rounds to zero).
    f64 sum;
    s64 tenths;
    bool negative;
};

// The largest magnitude in tenths of a station's readings, from its extremes.
static inline u64 mean_certificate_magnitude(s64 min_tenths, s64 max_tenths) {
    u64 low = min_tenths < 0 ? (u64)0 - (u64)min_tenths : (u64)min_tenths;
    u64 high = max_tenths < 0 ? (u64)0 - (u64)max_tenths : (u64)max_tenths;
    return low > high ? low : high;
}

// Of a station of `count` readings whose exact tenths add up to `sum_tenths`,
// none larger in magnitude than `magnitude_tenths`.
MeanCertificate mean_certificate_for(s128 sum_tenths, u64 count, u64 magnitude_tenths);
