#include "stats/natural_log.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "stats/double_evaluation.hpp"

// A fast path in double-double arithmetic gives ln(x) to a relative error far
// below 2^-90 and keeps its result when both ends of that error bound round
// to the same double. Otherwise an exact path in fixed-point integers, with
// as many bits as it takes, decides. The fast path's constants come from
// the exact path, evaluated by the compiler.

namespace {

// ---- Unsigned fixed-point numbers of 32-bit limbs, least significant
// first. The top limb is the integer part, the others hold 32 * (size - 1)
// fraction bits. Integer arithmetic only, so every build gets the same bits.
using fixed_point = std::vector<std::uint32_t>;

constexpr unsigned limb_bits = 32;

constexpr std::uint32_t low_limb(std::uint64_t value) {
    return static_cast<std::uint32_t>(value & 0xffffffffU);
}

constexpr std::size_t fraction_bits(const fixed_point& value) {
    return (value.size() - 1) * limb_bits;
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
constexpr fixed_point multiply(const fixed_point& a, const fixed_point& b) {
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

constexpr void multiply_by(fixed_point& value, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : value) {
        carry += std::uint64_t{limb} * factor;
        limb = low_limb(carry);
        carry >>= limb_bits;
    }
}

// value / divisor, truncated.
constexpr fixed_point divided(fixed_point value, std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t limb = value.size(); limb-- > 0;) {
        remainder = (remainder << limb_bits) | value[limb];
        value[limb] = low_limb(remainder / divisor);
        remainder %= divisor;
    }
    return value;
}

// numerator / denominator for numerator < denominator < 2^62, truncated.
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

// 2 atanh(q) = ln((1 + q) / (1 - q)) for q = numerator / denominator at
// most 1/3: the sum of 2 q^(2k+1) / (2k+1). Each step loses less than a unit
// of the last limb, and there are fewer steps than the number of bits.
constexpr fixed_point twice_atanh(std::uint64_t numerator, std::uint64_t denominator, std::size_t size) {
    const fixed_point q = fraction_of(numerator, denominator, size);
    const fixed_point q_squared = multiply(q, q);
    fixed_point power = q;
    fixed_point sum = q;
    for (std::uint32_t odd = 3; !is_zero(power); odd += 2) {
        power = multiply(power, q_squared);
        add_to(sum, divided(power, odd));
    }
    multiply_by(sum, 2);
    return sum;
}

constexpr bool bit_at(const fixed_point& value, std::size_t position) {
    return ((value[position / limb_bits] >> (position % limb_bits)) & 1U) != 0;
}

// `value`, above 2^-1022 and below 2^32, with its first `bits` significant
// bits: rounded to nearest (ties to even), or cut off.
constexpr double to_double(const fixed_point& value, int bits, bool to_nearest) {
    std::size_t top = value.size() * limb_bits - 1;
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

// ---- Double-double numbers: hi + lo with |lo| at most half an ulp of hi.
using double_double = std::pair<double, double>;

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

// 2 atanh(1/d) = ln((d + 1) / (d - 1)) for 3 <= d < 2^16, by the same sum,
// where each power of 1/d comes from the one before by a division.
constexpr fixed_point twice_atanh_of_reciprocal(std::uint32_t d, std::size_t size) {
    fixed_point power = fraction_of(1, d, size);
    fixed_point sum = power;
    for (std::uint32_t odd = 3; !is_zero(power); odd += 2) {
        power = divided(power, d * d);
        add_to(sum, divided(power, odd));
    }
    multiply_by(sum, 2);
    return sum;
}

// The fast path's constants, to 192 fraction bits: far more than a
// double-double holds.
constexpr std::size_t constant_limbs = 7;

constexpr double_double one_third = double_double_of(fraction_of(1, 3, constant_limbs));
constexpr double_double one_fifth = double_double_of(fraction_of(1, 5, constant_limbs));

// ln 2 in three parts, the first with 42 significant bits, so that an
// exponent of at most 11 bits times it is exact.
constexpr double ln2_high = to_double(twice_atanh_of_reciprocal(3, constant_limbs), 42, false);
constexpr double_double ln2_rest = [] {
    fixed_point rest = twice_atanh_of_reciprocal(3, constant_limbs);
    subtract_from(rest, fixed_point_of(ln2_high, constant_limbs));
    return double_double_of(rest);
}();

// ln(i/128) = ln i - 7 ln 2 for the centres i/128, i = 91 to 181, of the
// reduction below, with ln n = ln(n - 1) + 2 atanh(1 / (2n - 1)) from ln 1 = 0.
constexpr int first_centre = 91;
constexpr int last_centre = 181;
constexpr auto log_of_centre = [] {
    std::array<double_double, last_centre - first_centre + 1> table{};
    fixed_point log_of_n(constant_limbs, 0);
    fixed_point seven_ln2 = twice_atanh_of_reciprocal(3, constant_limbs);
    multiply_by(seven_ln2, 7);
    for (int n = 2; n <= last_centre; ++n) {
        add_to(log_of_n, twice_atanh_of_reciprocal(static_cast<std::uint32_t>(2 * n - 1), constant_limbs));
        if (n < first_centre || n == 128) {
            continue;
        }
        double_double& entry = table[static_cast<std::size_t>(n - first_centre)];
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
    return table;
}();

// The double-double helpers are always inlined: called, the 32-bit ABI would
// pass every pair through memory and double the estimate's time.

// Knuth's sum: a + b exactly, for any a and b.
[[gnu::always_inline]] inline double_double two_sum(double a, double b) {
    const double sum = a + b;
    const double b_part = sum - a;
    return {sum, (a - (sum - b_part)) + (b - b_part)};
}

// a + b exactly, for |a| >= |b|.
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

// Dekker's product: a * b exactly, without a fused multiply-add.
[[gnu::always_inline]] inline double_double two_product(double a, double b) {
    const double product = a * b;
    const auto [a_high, a_low] = split(a);
    const auto [b_high, b_low] = split(b);
    return {product, ((a_high * b_high - product) + a_high * b_low + a_low * b_high) + a_low * b_low};
}

[[gnu::always_inline]] inline double_double add(double_double a, double_double b) {
    const auto [sum, sum_error] = two_sum(a.first, b.first);
    const auto [low_sum, low_error] = two_sum(a.second, b.second);
    const auto [high, low] = fast_two_sum(sum, sum_error + low_sum);
    return fast_two_sum(high, low + low_error);
}

[[gnu::always_inline]] inline double_double multiply(double_double a, double_double b) {
    const auto [product, error] = two_product(a.first, b.first);
    return fast_two_sum(product, error + (a.first * b.second + a.second * b.first));
}

[[gnu::always_inline]] inline double_double divide(double a, double_double b) {
    const double quotient = a / b.first;
    const auto [product, product_error] = two_product(quotient, b.first);
    const double remainder = ((a - product) - product_error) - quotient * b.second;
    return fast_two_sum(quotient, remainder / b.first);
}

// ln(2^exponent * scaled / 2^53) for scaled / 2^53 in [sqrt(1/2), sqrt(2)],
// when that is not 0. The logarithm of a double other than 1 is
// transcendental, so it is never a midpoint between two doubles: some
// precision separates it from every midpoint, and the loop ends.
double exact_log(int exponent, std::uint64_t scaled) {
    constexpr std::uint64_t one = std::uint64_t{1} << 53;
    const bool mantissa_below_one = scaled < one;
    for (std::size_t size = 10;; size *= 2) {
        // ln 2 = 2 atanh(1/3); ln m = 2 atanh((m - 1) / (m + 1)).
        fixed_point exponent_part = twice_atanh_of_reciprocal(3, size);
        multiply_by(exponent_part, static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent));
        const fixed_point mantissa_part =
            twice_atanh(mantissa_below_one ? one - scaled : scaled - one, scaled + one, size);

        const bool exponent_negative = exponent < 0;
        bool negative = exponent_negative;
        fixed_point magnitude = exponent_part;
        if (exponent_negative == mantissa_below_one || exponent == 0) {
            add_to(magnitude, mantissa_part);
            negative = mantissa_below_one;
        } else if (is_less(exponent_part, mantissa_part)) {
            magnitude = mantissa_part;
            subtract_from(magnitude, exponent_part);
            negative = mantissa_below_one;
        } else {
            subtract_from(magnitude, mantissa_part);
        }

        // The steps above lose far less than 2^32 units of the last limb.
        fixed_point error_bound(size, 0);
        error_bound[1] = 1;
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

}  // namespace

double natural_log(double x) {
    if (!(x > 0.0)) {
        return x == 0.0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    }
    if (x == std::numeric_limits<double>::infinity()) {
        return x;
    }

    // x = 2^exponent * m, m in [sqrt(1/2), sqrt(2)], subnormals scaled first.
    int exponent = 0;
    if (x < DBL_MIN) {
        x *= 0x1p54;
        exponent = -54;
    }
    const auto bits = std::bit_cast<std::uint64_t>(x);
    exponent += static_cast<int>(bits >> 52) - 1023;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    auto m = std::bit_cast<double>(fraction | (std::uint64_t{1023} << 52));
    // m * 2^53, an integer: the significand, doubled unless m is halved.
    std::uint64_t scaled = (fraction | (std::uint64_t{1} << 52)) << 1;
    if (m > 0x1.6a09e667f3bcdp0) {
        m *= 0.5;
        scaled >>= 1;
        ++exponent;
    }
    if (m == 1.0 && exponent == 0) {
        return 0.0;
    }

    // ln m = ln c + 2 atanh(z) with c = i/128 the nearest centre and
    // z = (m - c) / (m + c), |z| < 2^-8.5. c = 1 near 1, so that there the
    // result keeps its relative accuracy.
    const int index = (static_cast<int>(m * 256.0) + 1) / 2;
    const double centre = index / 128.0;
    const double_double z = divide(m - centre, two_sum(m, centre));
    const double_double w = multiply(z, z);
    // atanh(z) / z = 1 + w/3 + w^2/5 + ... ; from w^2/7 on, the terms are
    // below 2^-52 of the sum, so plain doubles suffice there.
    const double w_high = w.first;
    const double tail = w_high * w_high * (1.0 / 7 + w_high * (1.0 / 9 + w_high / 11));
    const double_double series = add({1.0, 0.0}, multiply(w, add(one_third, add(multiply(w, one_fifth), {tail, 0.0}))));
    const auto [atanh_high, atanh_low] = multiply(z, series);

    const auto scale = static_cast<double>(exponent);
    double_double sum{scale * ln2_high, 0.0};  // exact: ln2_high has 42 bits
    sum = add(sum, two_product(scale, ln2_rest.first));
    sum = add(sum, log_of_centre[static_cast<std::size_t>(index - first_centre)]);
    sum = add(sum, {2.0 * atanh_high, 2.0 * atanh_low});
    const auto [high, low] = fast_two_sum(sum.first, sum.second + scale * ln2_rest.second);

    // The error is below 2^-98 of the result; both ends of a wider bound
    // rounding alike decide the result.
    const double bound = (high < 0.0 ? -high : high) * 0x1p-90;
    const double below = high + (low - bound);
    if (below == high + (low + bound)) {
        return below;
    }
    return exact_log(exponent, scaled);
}
