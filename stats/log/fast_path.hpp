// The logarithm's fast path: its constants, worked out by the compiler from
// the exact path's series, and the bound within which it keeps its result.
// natural_log.cpp uses them; tests/stats/log/proof_inputs.cpp prints them
// for the checks that hold the proofs to them.
#pragma once

#include <array>
#include <cstdint>

#include "stats/log/double_double.hpp"
#include "stats/log/exact_natural_log.hpp"
#include "stats/log/reduction.hpp"

// The fast path's constants, worked out once to 192 fraction bits, far more
// than a double-double holds.
struct fast_path_constants {
    double_double one_third;
    double_double one_fifth;
    // The tail's coefficients, plain doubles.
    double one_seventh;
    double one_ninth;
    // ln 2 in three parts, the first with 42 significant bits, so that an
    // exponent of at most 11 bits times it is exact.
    double ln2_high;
    double_double ln2_rest;
    // ln(i/128) = ln i - 7 ln 2, with ln n = ln(n - 1) + 2 atanh(1 / (2n - 1)).
    std::array<double_double, last_centre - first_centre + 1> log_of_centre;
};

inline constexpr fast_path_constants fast_path = [] {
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

// The fast path keeps high + low when both ends of high + low +- 2^-90 |high|
// round to the same double. The error is below 2^-95 |high| for every
// argument (proofs/fast_path.g), and the rounding of low +- the bound moves
// it by far less than 2^-95 |high|, so the exact logarithm lies within and
// rounds to that double too.
inline constexpr double acceptance_bound = 0x1p-90;
