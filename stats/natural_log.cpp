#include "stats/natural_log.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

// The error-free sums and products below are exact only when every step is
// rounded to double on its own.
#if FLT_EVAL_METHOD != 0
#error "natural_log needs double evaluation (FLT_EVAL_METHOD 0): build with SSE2 arithmetic"
#endif

// A fast path in double-double arithmetic gives ln(x) to a relative error far
// below 2^-90 and keeps its result when both ends of that error bound round
// to the same double. Otherwise an exact path in fixed-point integers, with
// as many bits as it takes, decides.

namespace {

// hi + lo with |lo| at most half an ulp of hi.
using double_double = std::pair<double, double>;

// Constants made by scripts/natural_log_table.py.
constexpr double ln2_high = 0x1.62e42fefa3800p-1;
constexpr double ln2_middle = 0x1.ef35793c76730p-45;
constexpr double ln2_low = 0x1.f97b57a079a19p-103;
constexpr std::array<double_double, 91> log_of_centre{{
    {-0x1.5d5bddf595f30p-2, 0x1.6541148cbb8a2p-56},  // ln(91/128)
    {-0x1.522ae0738a3d8p-2, 0x1.8f7e9b38a6979p-57},  // ln(92/128)
    {-0x1.4718dc271c41bp-2, -0x1.8fb4c14c56eefp-60},  // ln(93/128)
    {-0x1.3c25277333184p-2, 0x1.2ad27e50a8ec6p-56},  // ln(94/128)
    {-0x1.314f1e1d35ce4p-2, 0x1.3d69909e5c3dcp-56},  // ln(95/128)
    {-0x1.269621134db92p-2, -0x1.e0efadd9db02bp-56},  // ln(96/128)
    {-0x1.1bf99635a6b95p-2, 0x1.12aeb84249223p-57},  // ln(97/128)
    {-0x1.1178e8227e47cp-2, 0x1.0e63a5f01c691p-57},  // ln(98/128)
    {-0x1.07138604d5862p-2, -0x1.cdb16ed4e9138p-56},  // ln(99/128)
    {-0x1.f991c6cb3b379p-3, -0x1.f665066f980a2p-57},  // ln(100/128)
    {-0x1.e530effe71012p-3, -0x1.2276041f43042p-59},  // ln(101/128)
    {-0x1.d1037f2655e7bp-3, -0x1.60629242471a2p-57},  // ln(102/128)
    {-0x1.bd087383bd8adp-3, -0x1.dd355f6a516d7p-60},  // ln(103/128)
    {-0x1.a93ed3c8ad9e3p-3, -0x1.bcafa9de97203p-57},  // ln(104/128)
    {-0x1.95a5adcf7017fp-3, -0x1.142c507fb7a3dp-58},  // ln(105/128)
    {-0x1.823c16551a3c2p-3, 0x1.1232ce70be781p-57},  // ln(106/128)
    {-0x1.6f0128b756abcp-3, 0x1.8de59c21e166cp-57},  // ln(107/128)
    {-0x1.5bf406b543db2p-3, 0x1.1f5b44c0df7e7p-61},  // ln(108/128)
    {-0x1.4913d8333b561p-3, 0x1.0d5604930f135p-58},  // ln(109/128)
    {-0x1.365fcb0159016p-3, -0x1.7d411a5b944adp-58},  // ln(110/128)
    {-0x1.23d712a49c202p-3, 0x1.6e38161051d69p-57},  // ln(111/128)
    {-0x1.1178e8227e47cp-3, 0x1.0e63a5f01c691p-58},  // ln(112/128)
    {-0x1.fe89139dbd566p-4, 0x1.ac9f4215f9393p-58},  // ln(113/128)
    {-0x1.da727638446a2p-4, -0x1.401fa71733019p-58},  // ln(114/128)
    {-0x1.b6ac88dad5b1cp-4, 0x1.0057eed1ca59fp-59},  // ln(115/128)
    {-0x1.9335e5d594989p-4, 0x1.478a85704ccb7p-58},  // ln(116/128)
    {-0x1.700d30aeac0e1p-4, 0x1.72566212cdd05p-61},  // ln(117/128)
    {-0x1.4d3115d207eacp-4, -0x1.769f42c7842ccp-58},  // ln(118/128)
    {-0x1.2aa04a44717a5p-4, 0x1.d15d38d2fa3f7p-58},  // ln(119/128)
    {-0x1.08598b59e3a07p-4, 0x1.dd7009902bf32p-58},  // ln(120/128)
    {-0x1.ccb73cdddb2ccp-5, 0x1.e48fb0500efd4p-59},  // ln(121/128)
    {-0x1.894aa149fb343p-5, -0x1.a8be97660a23dp-60},  // ln(122/128)
    {-0x1.466aed42de3eap-5, 0x1.cdd6f7f4a137ep-59},  // ln(123/128)
    {-0x1.0415d89e74444p-5, -0x1.c05cf1d753622p-59},  // ln(124/128)
    {-0x1.8492528c8cabfp-6, 0x1.d192d0619fa67p-60},  // ln(125/128)
    {-0x1.0205658935847p-6, -0x1.27c8e8416e71fp-60},  // ln(126/128)
    {-0x1.010157588de71p-7, -0x1.46662d417ced0p-62},  // ln(127/128)
    {0x0.0p+0, 0x0.0p+0},  // ln(128/128)
    {0x1.fe02a6b106789p-8, -0x1.e44b7e3711ebfp-67},  // ln(129/128)
    {0x1.fc0a8b0fc03e4p-7, -0x1.83092c59642a1p-62},  // ln(130/128)
    {0x1.7b91b07d5b11bp-6, -0x1.5b602ace3a510p-60},  // ln(131/128)
    {0x1.f829b0e783300p-6, 0x1.33e3f04f1ef23p-60},  // ln(132/128)
    {0x1.39e87b9febd60p-5, -0x1.5bfa937f551bbp-59},  // ln(133/128)
    {0x1.77458f632dcfcp-5, 0x1.18d3ca87b9296p-59},  // ln(134/128)
    {0x1.b42dd711971bfp-5, -0x1.eb9759c130499p-60},  // ln(135/128)
    {0x1.f0a30c01162a6p-5, 0x1.85f325c5bbacdp-59},  // ln(136/128)
    {0x1.16536eea37ae1p-4, -0x1.79da3e8c22cdap-60},  // ln(137/128)
    {0x1.341d7961bd1d1p-4, -0x1.b599f227becbbp-58},  // ln(138/128)
    {0x1.51b073f06183fp-4, 0x1.a49e39a1a8be4p-58},  // ln(139/128)
    {0x1.6f0d28ae56b4cp-4, -0x1.906d99184b992p-58},  // ln(140/128)
    {0x1.8c345d6319b21p-4, -0x1.4a697ab3424a9p-61},  // ln(141/128)
    {0x1.a926d3a4ad563p-4, 0x1.942f48aa70ea9p-58},  // ln(142/128)
    {0x1.c5e548f5bc743p-4, 0x1.5d617ef8161b1p-60},  // ln(143/128)
    {0x1.e27076e2af2e6p-4, -0x1.61578001e0162p-60},  // ln(144/128)
    {0x1.fec9131dbeabbp-4, -0x1.5746b9981b36cp-58},  // ln(145/128)
    {0x1.0d77e7cd08e59p-3, 0x1.9a5dc5e9030acp-57},  // ln(146/128)
    {0x1.1b72ad52f67a0p-3, 0x1.483023472cd74p-58},  // ln(147/128)
    {0x1.29552f81ff523p-3, 0x1.301771c407dbfp-57},  // ln(148/128)
    {0x1.371fc201e8f74p-3, 0x1.de6cb62af18a0p-58},  // ln(149/128)
    {0x1.44d2b6ccb7d1ep-3, 0x1.9f4f6543e1f88p-57},  // ln(150/128)
    {0x1.526e5e3a1b438p-3, -0x1.746ff8a470d3ap-57},  // ln(151/128)
    {0x1.5ff3070a793d4p-3, -0x1.bc60efafc6f6ep-58},  // ln(152/128)
    {0x1.6d60fe719d21dp-3, -0x1.caae268ecd179p-57},  // ln(153/128)
    {0x1.7ab890210d909p-3, 0x1.be36b2d6a0608p-59},  // ln(154/128)
    {0x1.87fa06520c911p-3, -0x1.bf7fdbfa08d9ap-57},  // ln(155/128)
    {0x1.9525a9cf456b4p-3, 0x1.d904c1d4e2e26p-57},  // ln(156/128)
    {0x1.a23bc1fe2b563p-3, 0x1.93711b07a998cp-59},  // ln(157/128)
    {0x1.af3c94e80bff3p-3, -0x1.398cff3641985p-58},  // ln(158/128)
    {0x1.bc286742d8cd6p-3, 0x1.4fce744870f55p-58},  // ln(159/128)
    {0x1.c8ff7c79a9a22p-3, -0x1.4f689f8434012p-57},  // ln(160/128)
    {0x1.d5c216b4fbb91p-3, 0x1.6e443597e4d40p-57},  // ln(161/128)
    {0x1.e27076e2af2e6p-3, -0x1.61578001e0162p-59},  // ln(162/128)
    {0x1.ef0adcbdc5936p-3, 0x1.48637950dc20dp-57},  // ln(163/128)
    {0x1.fb9186d5e3e2bp-3, -0x1.caaae64f21acbp-57},  // ln(164/128)
    {0x1.0402594b4d041p-2, -0x1.28ec217a5022dp-57},  // ln(165/128)
    {0x1.0a324e27390e3p-2, 0x1.7dcfde8061c03p-56},  // ln(166/128)
    {0x1.1058bf9ae4ad5p-2, 0x1.89fa0ab4cb31dp-58},  // ln(167/128)
    {0x1.1675cababa60ep-2, 0x1.ce63eab883717p-61},  // ln(168/128)
    {0x1.1c898c16999fbp-2, -0x1.0e5c62aff1c44p-60},  // ln(169/128)
    {0x1.22941fbcf7966p-2, -0x1.76f5eb09628afp-56},  // ln(170/128)
    {0x1.2895a13de86a3p-2, 0x1.7ad24c13f040ep-56},  // ln(171/128)
    {0x1.2e8e2bae11d31p-2, -0x1.8f4cdb95ebdf9p-56},  // ln(172/128)
    {0x1.347dd9a987d55p-2, -0x1.4dd4c580919f8p-57},  // ln(173/128)
    {0x1.3a64c556945eap-2, -0x1.c68651945f97cp-57},  // ln(174/128)
    {0x1.404308686a7e4p-2, -0x1.0bcfb6082ce6dp-56},  // ln(175/128)
    {0x1.4618bc21c5ec2p-2, 0x1.f42decdeccf1dp-56},  // ln(176/128)
    {0x1.4be5f957778a1p-2, -0x1.259b35b04813dp-57},  // ln(177/128)
    {0x1.51aad872df82dp-2, 0x1.3927ac19f55e3p-59},  // ln(178/128)
    {0x1.5767717455a6cp-2, 0x1.526adb283660cp-56},  // ln(179/128)
    {0x1.5d1bdbf5809cap-2, 0x1.4236383dc7fe1p-56},  // ln(180/128)
    {0x1.62c82f2b9c795p-2, 0x1.7b7af915300e5p-57},  // ln(181/128)
}};

constexpr double_double one_third{0x1.5555555555555p-2, 0x1.5555555555555p-56};
constexpr double_double one_fifth{0x1.999999999999ap-3, -0x1.999999999999ap-57};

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

// ---- The exact path: unsigned fixed-point numbers of 32-bit limbs, least
// significant first. The top limb is the integer part, the others hold
// 32 * (size - 1) fraction bits.
using fixed_point = std::vector<std::uint32_t>;

constexpr unsigned limb_bits = 32;

std::uint32_t low_limb(std::uint64_t value) {
    return static_cast<std::uint32_t>(value & 0xffffffffU);
}

bool is_zero(const fixed_point& value) {
    return std::ranges::all_of(value, [](std::uint32_t limb) { return limb == 0; });
}

bool is_less(const fixed_point& a, const fixed_point& b) {
    for (std::size_t limb = a.size(); limb-- > 0;) {
        if (a[limb] != b[limb]) {
            return a[limb] < b[limb];
        }
    }
    return false;
}

void add_to(fixed_point& sum, const fixed_point& addend) {
    std::uint64_t carry = 0;
    for (std::size_t limb = 0; limb < sum.size(); ++limb) {
        carry += std::uint64_t{sum[limb]} + addend[limb];
        sum[limb] = low_limb(carry);
        carry >>= limb_bits;
    }
}

// difference -= subtrahend, for difference >= subtrahend.
void subtract_from(fixed_point& difference, const fixed_point& subtrahend) {
    std::uint64_t borrow = 0;
    for (std::size_t limb = 0; limb < difference.size(); ++limb) {
        const std::uint64_t taken = std::uint64_t{subtrahend[limb]} + borrow;
        borrow = difference[limb] < taken ? 1 : 0;
        difference[limb] = low_limb((borrow << limb_bits) + difference[limb] - taken);
    }
}

// a * b for a, b below 1, truncated: less than one unit of the last limb low.
fixed_point multiply(const fixed_point& a, const fixed_point& b) {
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

void multiply_by(fixed_point& value, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : value) {
        carry += std::uint64_t{limb} * factor;
        limb = low_limb(carry);
        carry >>= limb_bits;
    }
}

// value / divisor, truncated.
fixed_point divided(fixed_point value, std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t limb = value.size(); limb-- > 0;) {
        remainder = (remainder << limb_bits) | value[limb];
        value[limb] = low_limb(remainder / divisor);
        remainder %= divisor;
    }
    return value;
}

// numerator / denominator for numerator < denominator < 2^62, truncated.
fixed_point fraction_of(std::uint64_t numerator, std::uint64_t denominator, std::size_t size) {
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
// most 1/3: the sum of 2 q^(2k+1) / (2k+1). Each step loses less than a unit of
// the last limb, and there are fewer steps than the number of bits.
fixed_point twice_atanh(std::uint64_t numerator, std::uint64_t denominator, std::size_t size) {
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

bool bit_at(const fixed_point& value, std::size_t position) {
    return ((value[position / limb_bits] >> (position % limb_bits)) & 1U) != 0;
}

// `value`, above 2^-1022 and below 2^32, rounded to the nearest double.
double nearest_double(const fixed_point& value) {
    std::size_t top = value.size() * limb_bits - 1;
    while (!bit_at(value, top)) {
        --top;
    }
    std::uint64_t significand = 0;
    for (std::size_t position = top; position + 53 > top; --position) {
        significand = (significand << 1) | (bit_at(value, position) ? 1U : 0U);
    }
    const std::size_t round_position = top - 53;
    bool beyond_half = false;
    for (std::size_t position = 0; position < round_position && !beyond_half; ++position) {
        beyond_half = bit_at(value, position);
    }
    if (bit_at(value, round_position) && (beyond_half || (significand & 1U) != 0)) {
        ++significand;
    }
    auto exponent = static_cast<std::int64_t>(top) - static_cast<std::int64_t>((value.size() - 1) * limb_bits);
    if (significand == std::uint64_t{1} << 53) {
        significand >>= 1;
        ++exponent;
    }
    const auto biased_exponent = static_cast<std::uint64_t>(exponent + 1023);
    return std::bit_cast<double>((biased_exponent << 52) | (significand & ((std::uint64_t{1} << 52) - 1)));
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
        fixed_point exponent_part = twice_atanh(1, 3, size);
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
    sum = add(sum, two_product(scale, ln2_middle));
    sum = add(sum, log_of_centre[static_cast<std::size_t>(index - 91)]);
    sum = add(sum, {2.0 * atanh_high, 2.0 * atanh_low});
    const auto [high, low] = fast_two_sum(sum.first, sum.second + scale * ln2_low);

    // The error is below 2^-98 of the result; both ends of a wider bound
    // rounding alike decide the result.
    const double bound = (high < 0.0 ? -high : high) * 0x1p-90;
    const double below = high + (low - bound);
    if (below == high + (low + bound)) {
        return below;
    }
    return exact_log(exponent, scaled);
}
