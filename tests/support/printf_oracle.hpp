// An independent oracle for the report's number format: the C library's
// correctly rounded %.6g with its exponent widened to three digits. The
// format differs from it by design only where the value's 17-digit form
// lies exactly on a rounding tie.
#pragma once

#include <array>
#include <cstdio>
#include <string>

inline std::string printf_oracle(double value) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.6g", value);
    std::string result = text.data();
    const auto e = result.find('e');
    if (e != std::string::npos && result.size() - e == 4) {
        result.insert(e + 2, 1, '0');
    }
    return result;
}

inline bool seventeen_digits_on_a_tie(double value) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.16e", value);
    return std::string(text.data() + 7, text.data() + 18) == "50000000000";
}
