#include "stats/fixed_point.hpp"

// ln(2^exponent * scaled / 2^53) for scaled / 2^53 in [sqrt(1/2), sqrt(2)],
// when that is not 0, as ln 2 = 2 atanh(1/3) and ln m = 2 atanh((m - 1) /
// (m + 1)) in F = 32 * (size - 1) fraction bits. Each series is low by less
// than 2F units of the last limb (twice_atanh_series); times |exponent| <=
// 1075, the whole is off by less than 2^11 * 2F + 2F units, below the 2^32
// units of the bound for every size short of 2^15 limbs. The logarithm of a
// double other than 1 is transcendental, so it is never a midpoint between
// two doubles: some precision separates it from every midpoint, and the
// loop ends, long before that size.
double exact_natural_log(int exponent, std::uint64_t scaled) {
    constexpr std::uint64_t one = std::uint64_t{1} << 53;
    constexpr std::size_t starting_limbs = 10;  // 288 fraction bits
    constexpr std::size_t bound_limb = 1;       // the bound: 2^32 units of the last limb
    const bool mantissa_below_one = scaled < one;
    for (std::size_t size = starting_limbs;; size *= 2) {
        // |exponent| ln 2: ln 2 low by less than 2F units, scaled exactly,
        // so low by less than 1075 * 2F units.
        fixed_point exponent_part = ln2_of_size(size);
        scale_by(exponent_part, static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent));
        // |ln m|, with q = |m - 1| / (m + 1) <= 0.172: low by less than 2F units.
        const fixed_point mantissa_part =
            twice_atanh(mantissa_below_one ? one - scaled : scaled - one, scaled + one, size);

        // Their signed sum, exactly: the errors add, below 2^11 * 2F + 2F
        // units whichever way they point. |ln m| <= ln 2 / 2, so the sign is
        // the exponent's, or m's where the exponent is 0.
        fixed_point magnitude = exponent_part;
        if (exponent == 0 || (exponent < 0) == mantissa_below_one) {
            add_to(magnitude, mantissa_part);
        } else {
            subtract_from(magnitude, mantissa_part);
        }
        const bool negative = exponent == 0 ? mantissa_below_one : exponent < 0;

        // Every value within the bound rounds to the same double, so the
        // exact logarithm, which lies within it, rounds to that double too.
        const fixed_point error_bound = limb_unit(bound_limb, size);
        fixed_point low = magnitude;
        subtract_from(low, error_bound);
        fixed_point high = magnitude;
        add_to(high, error_bound);
        const double result = nearest_double(low);
        if (result == nearest_double(high)) {
            return negative ? -result : result;
        }
    }
}
