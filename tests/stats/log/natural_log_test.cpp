#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "stats/log/natural_log.hpp"

namespace {

struct logarithm_case {
    std::uint64_t argument;
    std::uint64_t expected;
};

// Powers of two, 1 and its neighbours, 1/n, subnormals, arguments next to
// the switches of the reduction, and published hard-to-round arguments, each
// with its result from a high-precision reference.
constexpr logarithm_case cases[] = {
#include "natural_log_cases.inc"
};

TEST(NaturalLog, CorrectlyRoundedBitForBit) {
    int wrong = 0;
    for (const auto [argument, expected] : cases) {
        const auto result = std::bit_cast<std::uint64_t>(natural_log(std::bit_cast<double>(argument)));
        if (result != expected && ++wrong <= 10) {
            ADD_FAILURE() << std::hex << "ln of bits " << argument << ": got " << result << ", expected " << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(NaturalLog, OutsideThePositiveFiniteDoubles) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(natural_log(infinity), infinity);
    EXPECT_EQ(natural_log(0.0), -infinity);
    EXPECT_EQ(natural_log(-0.0), -infinity);
    EXPECT_TRUE(std::isnan(natural_log(-1.0)));
    EXPECT_TRUE(std::isnan(natural_log(-infinity)));
    EXPECT_TRUE(std::isnan(natural_log(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE(std::signbit(natural_log(1.0)));
}

}  // namespace
