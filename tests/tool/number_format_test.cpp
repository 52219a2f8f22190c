/*
 * Checks format_entropy in three ways: against a table of fixed values and texts, against
 * printf_oracle over random values, and by parsing the text back and bounding its error. The
 * random tests use fixed seeds, so a failing value comes up again on the same library. Values that
 * seventeen_digits_on_a_tie picks out are left out of the oracle comparison, because rounding the
 * 17-digit text half up may differ there from rounding the exact value.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "tool/number_format.hpp"
#include "printf_oracle.hpp"

namespace {

TEST(FormatEntropy, KnownValues) {
    struct format_case {
        double value;
        const char* text;
    };
    const format_case cases[] = {
        {0.9182958340544896, "0.918296"},
        {0.1234565, "0.123457"},  // 17 digits put it on the tie, which rounds up
        {2.137424e-05, "2.13742e-005"},
        {1e-07, "1e-007"},
        {9.9999951e-05, "0.0001"},  // rounds up into fixed notation
        {9.9999949e-05, "9.99999e-005"},
        {8.000000000000002, "8"},
        {7.9999999999999991, "8"},
        {0.0, "0"},
        {-0.0, "-0"},
        {1.584962500721156, "1.58496"},
        {8.0, "8"},
        {1.0, "1"},
        {2.5, "2.5"},
        {0.0001, "0.0001"},
        {0.00001, "1e-005"},
        {0.000123456789, "0.000123457"},
        {123456.0, "123456"},
        {999999.5, "1e+006"},
        {1234567.0, "1.23457e+006"},
        {1e100, "1e+100"},
        {1.5e-300, "1.5e-300"},
        {5e-324, "4.94066e-324"},
        {std::numeric_limits<double>::max(), "1.79769e+308"},
        {-3.25, "-3.25"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(format_entropy(value), text) << "value " << value;
    }
}

TEST(FormatEntropy, AgreesWithCorrectlyRoundedFormatAwayFromTies) {
    std::mt19937_64 generator(20261220);
    std::uniform_real_distribution<double> entropy_range(0.0, 8.0);
    std::uniform_real_distribution<double> exponent(-320.0, 300.0);
    int compared = 0;
    for (int round = 0; round < 200000; ++round) {
        // Even rounds stay in the 0 to 8 range; odd rounds spread over magnitudes from subnormals
        // near 1e-320 up to 1e300, so both notations are met.
        const double value = round % 2 == 0 ? entropy_range(generator) : std::pow(10.0, exponent(generator));
        if (seventeen_digits_on_a_tie(value)) {
            continue;
        }
        ++compared;
        ASSERT_EQ(format_entropy(value), printf_oracle(value)) << std::hexfloat << value;
    }
    // At most 9,999 rounds may be skipped; otherwise a predicate that matched too often would let
    // the test pass almost empty.
    EXPECT_GT(compared, 190000);
}

TEST(FormatEntropy, ReadsBackWithinHalfAUnitOfTheSixthDigit) {
    std::mt19937_64 generator(7);
    std::uniform_real_distribution<double> entropy_range(0.0, 8.0);
    for (int round = 0; round < 100000; ++round) {
        const double value = entropy_range(generator);
        const std::string text = format_entropy(value);
        double read_back = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), read_back);
        // The place value of the sixth digit: 2.5 gives 1e-5, so its text may be off by 5e-6.
        const double unit = std::pow(10.0, std::floor(std::log10(value)) - 5);
        ASSERT_LE(std::fabs(read_back - value), unit / 2 * (1 + 1e-9)) << text << " for " << value;
    }
}

}  // namespace
