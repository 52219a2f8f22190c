// The logarithm's exact path: ln x correctly rounded by fixed-point
// arithmetic alone (atanh_series.hpp). natural_log falls back on it where
// its fast path cannot decide the rounding.
#pragma once

#include <cstdint>

// ln x rounded to the nearest double, for every positive finite x given as
// reduce(x) gives it (reduction.hpp): x = 2^exponent * scaled / 2^53; ln(1)
// is +0. Slow: thousands of limb operations. It takes the reduction that
// natural_log, which falls back on it, has already made, as an exponent
// and an integer, which is what its fixed-point arithmetic starts from.
double exact_natural_log(int exponent, std::uint64_t scaled);
