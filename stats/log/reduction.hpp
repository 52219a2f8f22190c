// The logarithm's argument reduction, x = 2^exponent * m: the fast path
// reduces with it and hands the result to the exact path where it falls
// back; the program that checks it against the proofs' ranges calls it too.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <numbers>

// The reduction's switch: sqrt(2) rounded to double.
inline constexpr double reduction_limit = std::numbers::sqrt2;

// x = 2^exponent * m with m in [sqrt(1/2), sqrt(2)] or the double just
// above sqrt(2), `reduction_limit` (sqrt(2) rounded up), and m * 2^53, an
// integer, for a positive finite x.
struct reduced {
    int exponent;
    double m;
    std::uint64_t scaled;
};

// Exact: a subnormal x is scaled by 2^54, and m is halved by a change of
// exponent.
inline reduced reduce(double x) {
    int exponent = 0;
    if (x < DBL_MIN) {
        x *= 0x1p54;
        exponent = -54;
    }
    const auto bits = std::bit_cast<std::uint64_t>(x);
    exponent += static_cast<int>(bits >> 52) - 1023;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    auto m = std::bit_cast<double>(fraction | (std::uint64_t{1023} << 52));
    // The significand, doubled unless m is halved.
    std::uint64_t scaled = (fraction | (std::uint64_t{1} << 52)) << 1;
    if (m > reduction_limit) {
        m *= 0.5;
        scaled >>= 1;
        ++exponent;
    }
    return {.exponent = exponent, .m = m, .scaled = scaled};
}

// The centres i/128, i = 91 to 181, of the reduction.
inline constexpr int first_centre = 91;
inline constexpr int last_centre = 181;

// The i of the centre nearest m: |m - i/128| <= 1/256.
inline int centre_index(double m) {
    return (static_cast<int>(m * 256.0) + 1) / 2;
}
