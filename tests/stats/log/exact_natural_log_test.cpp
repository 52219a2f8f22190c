#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "stats/log/exact_natural_log.hpp"
#include "stats/log/reduction.hpp"

namespace {

struct logarithm_case {
    std::uint64_t argument;
    std::uint64_t expected;
};

// The logarithm's table (natural_log_test.cpp): the exact path alone must
// round every argument as the high-precision reference does, the many
// that the fast path decides as well as the rare ones it leaves to it.
constexpr logarithm_case cases[] = {
#include "natural_log_cases.inc"
};

double exact_natural_log_of(double x) {
    const reduced parts = reduce(x);
    return exact_natural_log(parts.exponent, parts.scaled);
}

TEST(ExactNaturalLog, CorrectlyRoundedBitForBit) {
    int wrong = 0;
    for (const auto [argument, expected] : cases) {
        const auto result = std::bit_cast<std::uint64_t>(exact_natural_log_of(std::bit_cast<double>(argument)));
        if (result != expected && ++wrong <= 10) {
            ADD_FAILURE() << std::hex << "exact ln of bits " << argument << ": got " << result << ", expected "
                          << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ExactNaturalLog, OfOneIsPositiveZero) {
    EXPECT_EQ(exact_natural_log_of(1.0), 0.0);
    EXPECT_FALSE(std::signbit(exact_natural_log_of(1.0)));
}

}  // namespace
