// The series that both of the logarithm's paths are built from: the exact
// path sums it at run time, and the fast path's constants are worked out
// from it by the compiler.
#pragma once

#include <cstdint>

#include "stats/log/fixed_point.hpp"

// 2 atanh(q) = ln((1 + q) / (1 - q)) = 2 (q + q^3/3 + q^5/5 + ...) for q at
// most 1/3, from the first power q and the step that turns each odd power
// into the next; the sum stops where the power is 0. Every step truncates,
// so the result is never high. Each term is low by less than two units of
// the last limb (its power's truncations, which shrink by a ninth from one
// power to the next, and its division's); there are fewer than
// fraction_bits / 3 terms, since 9^k passes 2^fraction_bits before that.
// So the result is low by less than 2 * fraction_bits units of the last
// limb.
template <typename next_power_of>
constexpr fixed_point twice_atanh_series(fixed_point power, next_power_of next_power) {
    fixed_point sum = power;
    for (std::uint32_t odd = 3; !is_zero(power); odd += 2) {
        power = next_power(power);
        add_to(sum, divided(power, odd));
    }
    scale_by(sum, 2);
    return sum;
}

// 2 atanh(numerator / denominator), each power from the one before times q^2.
constexpr fixed_point twice_atanh(std::uint64_t numerator, std::uint64_t denominator, std::size_t size) {
    const fixed_point q = fraction_of(numerator, denominator, size);
    const fixed_point q_squared = product_of(q, q);
    return twice_atanh_series(q, [&](const fixed_point& power) { return product_of(power, q_squared); });
}

// 2 atanh(1/d) = ln((d + 1) / (d - 1)) for 3 <= d < 2^16, each power from the
// one before by a division.
constexpr fixed_point twice_atanh_of_reciprocal(std::uint32_t d, std::size_t size) {
    return twice_atanh_series(fraction_of(1, d, size), [d](const fixed_point& power) { return divided(power, d * d); });
}

// ln 2 = 2 atanh(1/3).
constexpr fixed_point ln2_of_size(std::size_t size) {
    return twice_atanh_of_reciprocal(3, size);
}
