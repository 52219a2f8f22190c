/*
 * Writes a double with six significant digits by taking its 17-digit scientific text and rounding
 * that text by hand. The exponent left after the carry picks the notation: scientific below -4 or
 * from 6 up, fixed otherwise. Infinities and NaN bypass the rounding.
 */
#include "tool/number_format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int significant_digits = 6;

// Drops trailing zeros of a fraction; returns "" or "." plus what remains.
std::string fraction_text(std::string digits) {
    // All zeros leave nothing, so no point is written: "00000" gives "" and "50000" gives ".5".
    const auto last = digits.find_last_not_of('0');
    digits.erase(last == std::string::npos ? 0 : last + 1);
    return digits.empty() ? digits : "." + digits;
}

std::string exponent_text(int exponent) {
    std::array<char, 8> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), std::abs(exponent));
    std::string text(digits.data(), result.ptr);
    // Pads to three digits: -5 becomes "e-005", while 100 stays "e+100".
    text.insert(0, text.size() < 3 ? 3 - text.size() : 0, '0');
    return (exponent < 0 ? "e-" : "e+") + text;
}

}  // namespace

std::string format_entropy(double value) {
    std::array<char, 32> text{};
    char* const first = text.data();
    char* const last = text.data() + text.size();
    if (!std::isfinite(value)) {
        return {first, std::to_chars(first, last, value).ptr};
    }
    // Taken from the sign bit, since a comparison with zero would lose the minus of -0.0.
    const std::string sign = std::signbit(value) ? "-" : "";

    // 17 significant digits, exact and locale-free: "d.dddddddddddddddde-XX".
    const char* const end = std::to_chars(first, last, std::fabs(value), std::chars_format::scientific, 16).ptr;
    // Index 1 holds the point, so the digits sit at 0 and 2 to 17, the "e" at 18 and the
    // exponent's sign at 19.
    std::string digits = std::string(1, text[0]) + std::string(first + 2, first + 18);
    const char* exponent_start = first + 19;
    // from_chars accepts a minus but not a plus.
    exponent_start += *exponent_start == '+' ? 1 : 0;
    int exponent = 0;
    std::from_chars(exponent_start, end, exponent);

    // Half up at the sixth digit: a seventh digit of 5 or more carries.
    const bool round_up = digits[significant_digits] >= '5';
    digits.resize(significant_digits);
    if (round_up) {
        auto digit = digits.rbegin();
        for (; digit != digits.rend() && *digit == '9'; ++digit) {
            *digit = '0';
        }
        // All six digits were nines: 999999.5 turns into 100000 with exponent 6 and so prints as
        // 1e+006.
        if (digit == digits.rend()) {
            digits.front() = '1';
            ++exponent;
        } else {
            ++*digit;
        }
    }

    if (exponent < -4 || exponent >= significant_digits) {
        return sign + digits.front() + fraction_text(digits.substr(1)) + exponent_text(exponent);
    }
    if (exponent < 0) {
        // For 0.0001 the exponent -4 puts three zeros before the digits.
        return sign + "0" + fraction_text(std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits);
    }
    const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
    return sign + digits.substr(0, integer_digits) + fraction_text(digits.substr(integer_digits));
}
