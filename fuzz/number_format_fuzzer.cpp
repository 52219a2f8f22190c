// Checks the report's number format on arbitrary doubles in [0, 8] against
// an independent oracle: the C library's correctly rounded %.6g with its
// exponent widened to three digits, wherever the 17-digit form is not on a
// rounding tie; and that the text reads back within half a unit of the
// sixth significant digit.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tool/number_format.hpp"
#include "printf_oracle.hpp"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double)) {
        return 0;
    }
    double value = 0.0;
    std::memcpy(&value, data, sizeof value);
    if (!std::isfinite(value)) {
        return 0;
    }
    value = std::fabs(value);
    if (value > 8.0) {
        value = std::fmod(value, 8.0);
    }

    const std::string text = format_entropy(value);
    if (!seventeen_digits_on_a_tie(value)) {
        require(text == printf_oracle(value));
    }
    const double read_back = std::strtod(text.c_str(), nullptr);
    if (value == 0.0) {
        require(text == "0");
    } else {
        const double unit = std::pow(10.0, std::floor(std::log10(value)) - 5);
        require(std::fabs(read_back - value) <= unit / 2 * (1 + 1e-9));
    }
    return 0;
}
