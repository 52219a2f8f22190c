#include "stats/log/fast_path.hpp"

#include <cstddef>
#include <cstdint>

#include "stats/log/atanh_series.hpp"
#include "stats/log/double_double.hpp"
#include "stats/log/fixed_point.hpp"
#include "stats/log/reduction.hpp"

constexpr fast_path_constants fast_path = [] {
    constexpr std::size_t limbs = 7;
    fast_path_constants made{};
    made.one_third = double_double_of(fraction_of(1, 3, limbs));
    made.one_fifth = double_double_of(fraction_of(1, 5, limbs));
    made.one_seventh = nearest_double(fraction_of(1, 7, limbs));
    made.one_ninth = nearest_double(fraction_of(1, 9, limbs));
    const fixed_point ln2 = ln2_of_size(limbs);
    made.ln2_high = to_double(ln2, 42, false);
    fixed_point ln2_rest = ln2;
    subtract_from(ln2_rest, fixed_point_of(made.ln2_high, limbs));
    made.ln2_rest = double_double_of(ln2_rest);

    fixed_point seven_ln2 = ln2;
    scale_by(seven_ln2, 7);
    fixed_point log_of_n(limbs, 0);
    for (int n = 2; n <= last_centre; ++n) {
        add_to(log_of_n, twice_atanh_of_reciprocal(static_cast<std::uint32_t>((2 * n) - 1), limbs));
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

// ln m = ln c + 2 atanh(z) with c = i/128 the nearest centre and
// z = (m - c) / (m + c), |z| <= 1/363 < 2^-8.5. c = 1 near 1, so that there
// the result keeps its relative accuracy. The comments "proof:" name the
// matching steps of proofs/fast_path.g; tests/stats/log/check_fast_path.py
// evaluates the script's definitions and holds every step here to them, bit
// for bit.
fast_path_steps fast_natural_log(int exponent, double m) {
    fast_path_steps steps{};
    const int index = centre_index(m);
    steps.centre = index / 128.0;
    steps.log_of_centre = fast_path.log_of_centre[static_cast<std::size_t>(index - first_centre)];
    steps.z = divide(m - steps.centre, two_sum(m, steps.centre));  // proof: d to z_lo
    steps.w = multiply(steps.z, steps.z);                          // proof: w_p to w_lo
    // atanh(z) / z = 1 + w/3 + w^2/5 + w^3/7 + ...; from w^3/7 on, the
    // terms are below 2^-52 of the sum, so plain doubles suffice there. The
    // series stops at w^5/11: series_error.sollya bounds what it leaves out.
    const double w_high = steps.w.first;
    // proof: k1 to tail
    steps.tail = w_high * w_high * (fast_path.one_seventh + w_high * (fast_path.one_ninth + w_high / 11));
    // proof: A (w / 5), B (+ tail), Cc (+ 1/3), D (w * Cc), F (1 + D)
    steps.series = add({1.0, 0.0}, multiply(steps.w, add(fast_path.one_third, add(multiply(steps.w, fast_path.one_fifth),
                                                                                   {steps.tail, 0.0}))));
    steps.atanh = multiply(steps.z, steps.series);  // proof: G, the case "atanh"

    const auto scale = static_cast<double>(exponent);
    // proof: s0, exact: ln2_high has 42 bits; tp, K
    steps.exponent_part = add({scale * fast_path.ln2_high, 0.0}, two_product(scale, fast_path.ln2_rest.first));
    steps.with_centre = add(steps.exponent_part, steps.log_of_centre);                            // proof: M
    steps.sum = add(steps.with_centre, {2.0 * steps.atanh.first, 2.0 * steps.atanh.second});     // proof: N
    const auto [high, low] = fast_two_sum(steps.sum.first, steps.sum.second + (scale * fast_path.ln2_rest.second));  // proof: f1, f2
    steps.high = high;
    steps.low = low;
    return steps;
}
