// The logarithm's fast path: ln x in double-double arithmetic, its
// constants, worked out by the compiler from the atanh series, and the bound
// within which natural_log keeps its result. proofs/fast_path.g bounds its
// rounding errors operation by operation; tests/stats/log/proof_inputs.cpp
// prints its constants and steps for the checks that hold the proofs to the
// code.
#pragma once

#include <array>

#include "stats/log/double_double.hpp"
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

extern const fast_path_constants fast_path;

// natural_log keeps high + low when both ends of high + low +- 2^-90 |high|
// round to the same double. The error is at most 2^-95 |high| for every
// argument (proofs/fast_path.g), and the rounding of low +- the bound, with
// |low| at most 2^-53 |high|, moves it by at most 2^-106 |high|, so the
// exact logarithm lies within and rounds to that double too.
inline constexpr double acceptance_bound = 0x1p-90;

// The fast path's steps, named as proofs/fast_path.g names them: its inputs
// (the centre c and its table entry L), and the double-doubles z, w, the
// series F, atanh G, the sums K, M and N, and the result high + low.
struct fast_path_steps {
    double centre;
    double_double log_of_centre;
    double_double z;
    double_double w;
    double tail;
    double_double series;
    double_double atanh;
    double_double exponent_part;
    double_double with_centre;
    double_double sum;
    double high;
    double low;
};

// ln(2^exponent * m) as high + low, to within 2^-95 |high|, for m and
// exponent as reduce gives them, x = 2^exponent * m other than 1.
fast_path_steps fast_natural_log(int exponent, double m);
