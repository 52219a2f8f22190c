// Unsigned fixed-point numbers of 32-bit limbs, least significant first:
// the top limb is the integer part, the others hold 32 * (size - 1)
// fraction bits. Integer arithmetic and the conversions to and from double
// only, so that every build gets the same bits; all of it constexpr, so that
// the compiler can work out the logarithm's constants with the same code as
// its exact path.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "stats/log/double_double.hpp"

using fixed_point = std::vector<std::uint32_t>;

inline constexpr unsigned limb_bits = 32;

constexpr std::uint32_t low_limb(std::uint64_t value) {
    return static_cast<std::uint32_t>(value & 0xffffffffU);
}

constexpr std::size_t fraction_bits(const fixed_point& value) {
    return (value.size() - 1) * limb_bits;
}

// One unit of limb `limb` in a number of `size` limbs. Checked, so that no
// compiler sees a store through an empty vector's null data.
constexpr fixed_point limb_unit(std::size_t limb, std::size_t size) {
    fixed_point unit(size, 0);
    unit.at(limb) = 1;
    return unit;
}

constexpr bool is_zero(const fixed_point& value) {
    return std::ranges::all_of(value, [](std::uint32_t limb) { return limb == 0; });
}

constexpr bool is_less(const fixed_point& a, const fixed_point& b) {
    for (std::size_t limb = a.size(); limb-- > 0;) {
        if (a[limb] != b[limb]) {
            return a[limb] < b[limb];
        }
    }
    return false;
}

constexpr void add_to(fixed_point& sum, const fixed_point& addend) {
    std::uint64_t carry = 0;
    for (std::size_t limb = 0; limb < sum.size(); ++limb) {
        carry += std::uint64_t{sum[limb]} + addend[limb];
        sum[limb] = low_limb(carry);
        carry >>= limb_bits;
    }
}

// difference -= subtrahend, for difference >= subtrahend.
constexpr void subtract_from(fixed_point& difference, const fixed_point& subtrahend) {
    std::uint64_t borrow = 0;
    for (std::size_t limb = 0; limb < difference.size(); ++limb) {
        const std::uint64_t taken = std::uint64_t{subtrahend[limb]} + borrow;
        borrow = difference[limb] < taken ? 1 : 0;
        difference[limb] = low_limb((borrow << limb_bits) + difference[limb] - taken);
    }
}

// a * b for a, b below 1, truncated: less than one unit of the last limb low.
constexpr fixed_point product_of(const fixed_point& a, const fixed_point& b) {
    const std::size_t size = a.size();
    fixed_point product(2 * size, 0);
    for (std::size_t i = 0; i < size; ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < size; ++j) {
            carry += std::uint64_t{a[i]} * b[j] + product[i + j];
            product[i + j] = low_limb(carry);
            carry >>= limb_bits;
        }
        product[i + size] = low_limb(carry);
    }
    const auto fraction_limbs = static_cast<std::ptrdiff_t>(size - 1);
    return {product.begin() + fraction_limbs, product.begin() + fraction_limbs + static_cast<std::ptrdiff_t>(size)};
}

// value *= factor, exactly while the product fits.
constexpr void scale_by(fixed_point& value, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : value) {
        carry += std::uint64_t{limb} * factor;
        limb = low_limb(carry);
        carry >>= limb_bits;
    }
}

// value / divisor, truncated: less than one unit of the last limb low.
constexpr fixed_point divided(fixed_point value, std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t limb = value.size(); limb-- > 0;) {
        remainder = (remainder << limb_bits) | value[limb];
        value[limb] = low_limb(remainder / divisor);
        remainder %= divisor;
    }
    return value;
}

// numerator / denominator for numerator < denominator < 2^62, truncated:
// less than one unit of the last limb low.
constexpr fixed_point fraction_of(std::uint64_t numerator, std::uint64_t denominator, std::size_t size) {
    fixed_point result(size, 0);
    std::uint64_t remainder = numerator;
    for (std::size_t limb = size - 1; limb-- > 0;) {
        for (unsigned bit = limb_bits; bit-- > 0;) {
            remainder <<= 1;
            if (remainder >= denominator) {
                remainder -= denominator;
                result[limb] |= std::uint32_t{1} << bit;
            }
        }
    }
    return result;
}

constexpr bool bit_at(const fixed_point& value, std::size_t position) {
    return ((value[position / limb_bits] >> (position % limb_bits)) & 1U) != 0;
}

// `value`, below 2^32 and at least both 2^-1022, below which the double
// would be subnormal, and 2^(bits - fraction bits), below which the bits
// it keeps would start under the last fraction bit, with its first `bits`
// significant bits: rounded to nearest (ties to even), or cut off. (At 53
// bits and the exact path's first size, 288 fraction bits, that is 2^-235;
// the smallest logarithm it rounds, of 1 - 2^-53, is about 2^-53.)
constexpr double to_double(const fixed_point& value, int bits, bool to_nearest) {
    std::size_t top = (value.size() * limb_bits) - 1;
    while (!bit_at(value, top)) {
        --top;
    }
    const auto kept = static_cast<std::size_t>(bits);
    std::uint64_t significand = 0;
    for (std::size_t position = top; position + kept > top; --position) {
        significand = (significand << 1) | (bit_at(value, position) ? 1U : 0U);
    }
    const std::size_t round_position = top - kept;
    bool beyond_half = false;
    for (std::size_t position = 0; position < round_position && !beyond_half; ++position) {
        beyond_half = bit_at(value, position);
    }
    if (to_nearest && bit_at(value, round_position) && (beyond_half || (significand & 1U) != 0)) {
        ++significand;
    }
    auto exponent = static_cast<std::int64_t>(top) - static_cast<std::int64_t>(fraction_bits(value));
    if (significand == std::uint64_t{1} << kept) {
        significand >>= 1;
        ++exponent;
    }
    significand <<= 53 - kept;
    const auto biased_exponent = static_cast<std::uint64_t>(exponent + 1023);
    return std::bit_cast<double>((biased_exponent << 52) | (significand & ((std::uint64_t{1} << 52) - 1)));
}

constexpr double nearest_double(const fixed_point& value) {
    return to_double(value, 53, true);
}

// The positive normal double `value` as a fixed-point number; exact when its
// last bit lies within the fraction bits.
constexpr fixed_point fixed_point_of(double value, std::size_t size) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    fixed_point result(size, 0);
    const auto lowest = static_cast<std::int64_t>(bits >> 52) - 1023 - 52 +
                        static_cast<std::int64_t>((size - 1) * limb_bits);
    for (std::size_t bit = 0; bit < 53; ++bit) {
        if (((significand >> bit) & 1U) != 0) {
            const auto position = static_cast<std::size_t>(lowest + static_cast<std::int64_t>(bit));
            result[position / limb_bits] |= std::uint32_t{1} << (position % limb_bits);
        }
    }
    return result;
}

// A positive fixed-point number as the nearest double and the nearest double
// to what is left.
constexpr double_double double_double_of(const fixed_point& value) {
    const double high = nearest_double(value);
    fixed_point rest = fixed_point_of(high, value.size());
    if (is_less(value, rest)) {
        subtract_from(rest, value);
        return {high, -nearest_double(rest)};
    }
    fixed_point above = value;
    subtract_from(above, rest);
    return {high, is_zero(above) ? 0.0 : nearest_double(above)};
}
