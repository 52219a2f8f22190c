#include "stats/log/natural_log.hpp"

#include <cstddef>
#include <limits>

#include "stats/log/double_double.hpp"
#include "stats/log/exact_natural_log.hpp"
#include "stats/log/fast_path.hpp"
#include "stats/log/reduction.hpp"

// A fast path in double-double arithmetic gives ln(x) to a relative error far
// below 2^-90 and keeps its result when both ends of that error bound round
// to the same double. Otherwise the exact path, in fixed-point integers,
// decides (exact_natural_log.hpp).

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
    // name the matching steps of proofs/fast_path.g, which bounds
    // the rounding errors of this path for every argument.
    const int index = centre_index(m);
    const double centre = index / 128.0;
    const double_double z = divide(m - centre, two_sum(m, centre));  // proof: d to z_lo
    const double_double w = multiply(z, z);                          // proof: w_p to w_lo
    // atanh(z) / z = 1 + w/3 + w^2/5 + ... ; from w^2/7 on, the terms are
    // below 2^-52 of the sum, so plain doubles suffice there. The series
    // stops at w^5/11: series_error.sollya bounds what it leaves out.
    const double w_high = w.first;
    // proof: k1 to tail
    const double tail = w_high * w_high * (fast_path.one_seventh + w_high * (fast_path.one_ninth + w_high / 11));
    // proof: A (w / 5), B (+ tail), Cc (+ 1/3), D (w * Cc), F (1 + D)
    const double_double series =
        add({1.0, 0.0}, multiply(w, add(fast_path.one_third, add(multiply(w, fast_path.one_fifth), {tail, 0.0}))));
    const auto [atanh_high, atanh_low] = multiply(z, series);  // proof: G, the case "atanh"

    const auto scale = static_cast<double>(exponent);
    double_double sum{scale * fast_path.ln2_high, 0.0};            // proof: s0, exact: ln2_high has 42 bits
    sum = add(sum, two_product(scale, fast_path.ln2_rest.first));  // proof: tp, K
    sum = add(sum, fast_path.log_of_centre[static_cast<std::size_t>(index - first_centre)]);  // proof: M
    sum = add(sum, {2.0 * atanh_high, 2.0 * atanh_low});           // proof: N
    const auto [high, low] = fast_two_sum(sum.first, sum.second + scale * fast_path.ln2_rest.second);  // proof: f1, f2

    // Kept where both ends of the acceptance bound round alike (fast_path.hpp).
    const double bound = (high < 0.0 ? -high : high) * acceptance_bound;
    const double below = high + (low - bound);
    if (below == high + (low + bound)) {
        return below;
    }
    return exact_natural_log(exponent, parts.scaled);
}
