#include "stats/log/exact_natural_log.hpp"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "stats/log/atanh_series.hpp"
#include "stats/log/fixed_point.hpp"

// ln x = e ln 2 + ln m, with x = 2^e m and m = scaled / 2^53 in
// [sqrt(1/2), sqrt(2)] or the double just above (reduction.hpp), as ln 2 = 2 atanh(1/3) and
// ln m = 2 atanh((m - 1) / (m + 1)) in F = 32 * (size - 1) fraction bits.
//
// The error: each series is low by less than 2F units of the last limb
// (twice_atanh_series); times |e| <= 1075 for ln 2, the whole is off by less
// than 1076 * 2F units. That stays below the 2^32 units of the bound while
// F < 2^32 / 2152, that is for every size up to 62 369 limbs.
//
// The end: the bound is 2^-256 absolute at the first size and smaller at
// every later one. |ln x| >= 2^-53 for every double x other than 1, and the
// worst cases of the logarithm over all doubles, found by exhaustive search
// (V. Lefevre and J.-M. Muller, "Worst cases for correct rounding of the
// elementary functions in double precision", ARITH-15, 2001), put every
// ln x more than about 2^-118 |ln x| from the nearest midpoint between two
// doubles. So ln x lies more than 2^-171 from every midpoint, far outside
// the bound, both ends of it round alike, and the first size decides; the
// argument would hold with a worst case as weak as 2^-200. The loop tries
// two more sizes, all within the error analysis, and past them fails
// loudly: a state that no double reaches.
double exact_natural_log(int exponent, std::uint64_t scaled) {
    constexpr std::uint64_t one = std::uint64_t{1} << 53;
    constexpr std::size_t starting_limbs = 10;  // 288 fraction bits
    constexpr std::size_t largest_limbs = 40;   // 1248 fraction bits
    constexpr std::size_t bound_limb = 1;       // the bound: 2^32 units of the last limb
    if (scaled == one && exponent == 0) {
        return 0.0;
    }
    const bool mantissa_below_one = scaled < one;
    for (std::size_t size = starting_limbs; size <= largest_limbs; size *= 2) {
        // |exponent| ln 2: ln 2 low by less than 2F units, scaled exactly,
        // so low by less than 1075 * 2F units.
        fixed_point exponent_part = ln2_of_size(size);
        scale_by(exponent_part, static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent));
        // |ln m|, with q = |m - 1| / (m + 1) <= 0.172: low by less than 2F units.
        const fixed_point mantissa_part =
            twice_atanh(mantissa_below_one ? one - scaled : scaled - one, scaled + one, size);

        // Their signed sum, exactly: the errors add, below 1076 * 2F units
        // whichever way they point. |ln m| < ln 2 / 2 + 2^-53, below
        // ln 2, so the sign is the exponent's, or m's where it is 0.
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
    throw std::logic_error("Logarithm not decided");
}
