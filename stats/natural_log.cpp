#include "stats/natural_log.hpp"

#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>

#include "stats/double_double.hpp"
#include "stats/fixed_point.hpp"

// A fast path in double-double arithmetic gives ln(x) to a relative error far
// below 2^-90 and keeps its result when both ends of that error bound round
// to the same double. Otherwise an exact path in fixed-point integers, with
// as many bits as it takes, decides. The fast path's constants come from
// the exact path's arithmetic, evaluated by the compiler.

namespace {

// The reduction's switch: sqrt(2) rounded to double.
constexpr double reduction_limit = 0x1.6a09e667f3bcdp0;

// The centres i/128, i = 91 to 181, of the reduction.
constexpr int first_centre = 91;
constexpr int last_centre = 181;

// The fast path's constants, worked out once to 192 fraction bits, far more
// than a double-double holds.
struct fast_path_constants {
    double_double one_third;
    double_double one_fifth;
    // ln 2 in three parts, the first with 42 significant bits, so that an
    // exponent of at most 11 bits times it is exact.
    double ln2_high;
    double_double ln2_rest;
    // ln(i/128) = ln i - 7 ln 2, with ln n = ln(n - 1) + 2 atanh(1 / (2n - 1)).
    std::array<double_double, last_centre - first_centre + 1> log_of_centre;
};

constexpr fast_path_constants constants = [] {
    constexpr std::size_t limbs = 7;
    fast_path_constants made{};
    made.one_third = double_double_of(fraction_of(1, 3, limbs));
    made.one_fifth = double_double_of(fraction_of(1, 5, limbs));
    const fixed_point ln2 = ln2_of_size(limbs);
    made.ln2_high = to_double(ln2, 42, false);
    fixed_point ln2_rest = ln2;
    subtract_from(ln2_rest, fixed_point_of(made.ln2_high, limbs));
    made.ln2_rest = double_double_of(ln2_rest);

    fixed_point seven_ln2 = ln2;
    scale_by(seven_ln2, 7);
    fixed_point log_of_n(limbs, 0);
    for (int n = 2; n <= last_centre; ++n) {
        add_to(log_of_n, twice_atanh_of_reciprocal(static_cast<std::uint32_t>(2 * n - 1), limbs));
        if (n < first_centre || n == 128) {
            continue;
        }
        double_double& entry = made.log_of_centre[static_cast<std::size_t>(n - first_centre)];
        fixed_point magnitude = log_of_n;
        if (n < 128) {
            magnitude = seven_ln2;
            subtract_from(magnitude, log_of_n);
            const auto [high, low] = double_double_of(magnitude);
            entry = {-high, -low};
        } else {
            subtract_from(magnitude, seven_ln2);
            entry = double_double_of(magnitude);
        }
    }
    return made;
}();

// x = 2^exponent * m with m in [sqrt(1/2), sqrt(2)], and m * 2^53, an
// integer, for a positive finite x.
struct reduced {
    int exponent;
    double m;
    std::uint64_t scaled;
};

reduced reduce(double x) {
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
    return {exponent, m, scaled};
}

}  // namespace

double natural_log(double x) {
    if (!(x > 0.0)) {
        return x == 0.0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    }
    if (x == std::numeric_limits<double>::infinity()) {
        return x;
    }
    const reduced parts = reduce(x);
    const double m = parts.m;
    const int exponent = parts.exponent;
    if (m == 1.0 && exponent == 0) {
        return 0.0;
    }

    // ln m = ln c + 2 atanh(z) with c = i/128 the nearest centre and
    // z = (m - c) / (m + c), |z| <= 1/363 < 2^-8.5. c = 1 near 1, so that
    // there the result keeps its relative accuracy. The comments "proof:"
    // name the matching steps of stats/proofs/fast_path.g, which bounds
    // the rounding errors of this path for every argument.
    const int index = (static_cast<int>(m * 256.0) + 1) / 2;
    const double centre = index / 128.0;
    const double_double z = divide(m - centre, two_sum(m, centre));  // proof: d to z_lo
    const double_double w = multiply(z, z);                          // proof: w_p to w_lo
    // atanh(z) / z = 1 + w/3 + w^2/5 + ... ; from w^2/7 on, the terms are
    // below 2^-52 of the sum, so plain doubles suffice there. The series
    // stops at w^5/11: series_error.sollya bounds what it leaves out.
    const double w_high = w.first;
    const double tail = w_high * w_high * (1.0 / 7 + w_high * (1.0 / 9 + w_high / 11));  // proof: k1 to tail
    // proof: A (w / 5), B (+ tail), Cc (+ 1/3), D (w * Cc), F (1 + D)
    const double_double series =
        add({1.0, 0.0}, multiply(w, add(constants.one_third, add(multiply(w, constants.one_fifth), {tail, 0.0}))));
    const auto [atanh_high, atanh_low] = multiply(z, series);  // proof: G, the case "atanh"

    const auto scale = static_cast<double>(exponent);
    double_double sum{scale * constants.ln2_high, 0.0};            // proof: s0, exact: ln2_high has 42 bits
    sum = add(sum, two_product(scale, constants.ln2_rest.first));  // proof: tp, K
    sum = add(sum, constants.log_of_centre[static_cast<std::size_t>(index - first_centre)]);  // proof: M
    sum = add(sum, {2.0 * atanh_high, 2.0 * atanh_low});           // proof: N
    const auto [high, low] = fast_two_sum(sum.first, sum.second + scale * constants.ln2_rest.second);  // proof: f1, f2

    // The error is below 2^-95 of |high| for every argument, as fast_path.g
    // proves case by case (the exponents, the centres, m near 1); both ends
    // of the wider bound 2^-90 rounding alike decide the result.
    const double bound = (high < 0.0 ? -high : high) * 0x1p-90;
    const double below = high + (low - bound);
    if (below == high + (low + bound)) {
        return below;
    }
    return exact_natural_log(exponent, parts.scaled);
}

double natural_log_exact(double x) {
    const reduced parts = reduce(x);
    return parts.m == 1.0 && parts.exponent == 0 ? 0.0 : exact_natural_log(parts.exponent, parts.scaled);
}
