// Double-double numbers, high + low with |low| at most half an ulp of high,
// and the error-free steps they are built from (Knuth, Dekker, Veltkamp).
// Each step is exact only when every operation is rounded to double on its
// own, without fused multiply-add. stats/log/proofs/fast_path.g states each
// exactly, with the condition it rests on, and bounds the rest.
#pragma once

#include <utility>

#include "stats/double_evaluation.hpp"

using double_double = std::pair<double, double>;

// The helpers are always inlined: called, the 32-bit ABI would pass every
// pair through memory and double the estimate's time.

// Knuth's sum: a + b exactly, for any a and b.
[[gnu::always_inline]] inline double_double two_sum(double a, double b) {
    const double sum = a + b;
    const double b_part = sum - a;
    return {sum, (a - (sum - b_part)) + (b - b_part)};
}

// a + b exactly, for |a| >= |b| (or a = 0).
[[gnu::always_inline]] inline double_double fast_two_sum(double a, double b) {
    const double sum = a + b;
    return {sum, b - (sum - a)};
}

// Veltkamp's split of a into two halves of at most 26 significant bits.
[[gnu::always_inline]] inline double_double split(double a) {
    const double scaled = 0x1.0000002p27 * a;  // 2^27 + 1
    const double high = scaled - (scaled - a);
    return {high, a - high};
}

// Dekker's product: a * b exactly, for |a * b| far from overflow and
// underflow.
[[gnu::always_inline]] inline double_double two_product(double a, double b) {
    const double product = a * b;
    const auto [a_high, a_low] = split(a);
    const auto [b_high, b_low] = split(b);
    return {product, ((a_high * b_high - product) + a_high * b_low + a_low * b_high) + (a_low * b_low)};
}

// a + b.
[[gnu::always_inline]] inline double_double add(double_double a, double_double b) {
    const auto [sum, sum_error] = two_sum(a.first, b.first);
    const auto [low_sum, low_error] = two_sum(a.second, b.second);
    const auto [high, low] = fast_two_sum(sum, sum_error + low_sum);
    return fast_two_sum(high, low + low_error);
}

// a * b.
[[gnu::always_inline]] inline double_double multiply(double_double a, double_double b) {
    const auto [product, error] = two_product(a.first, b.first);
    return fast_two_sum(product, error + (a.first * b.second + a.second * b.first));
}

// a / b.
[[gnu::always_inline]] inline double_double divide(double a, double_double b) {
    const double quotient = a / b.first;
    const auto [product, product_error] = two_product(quotient, b.first);
    const double remainder = ((a - product) - product_error) - (quotient * b.second);
    return fast_two_sum(quotient, remainder / b.first);
}
