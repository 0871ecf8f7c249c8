// The mean of readings kept as an exact sum of tenths: the double nearest to
// sum / (10 * count), halfway cases to the even one, for sums of any size the
// 128-bit sum holds. It is what a mean would be if the readings had been added
// without any rounding at all.
#pragma once

#include "../../platform/base_types.h"

// count is at least 1. A sum of 0 gives 0.0.
f64 tenths_mean(s128 sum_tenths, u64 count);
