/*
 * Builds byte count tables from short lists of value and count pairs, passes them to
 * entropy_of_counts with a total, and compares the results exactly, with no tolerance. Further
 * tests cover the sign of a zero result, counts near the ceiling and a total that must be refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "failure_message.hpp"
#include "stats/stats.hpp"

namespace {

struct entropy_case {
    std::string name;
    std::vector<std::pair<int, std::uint32_t>> counts;  // byte value, count
    // Passed on as it stands, not derived from the counts, so a new case must keep it equal to
    // their sum.
    stream_size total;
    double expected;
};

// Values not listed stay 0, and a value listed twice keeps its last count. The index is unchecked,
// so values must lie in 0 to 255.
byte_counts table_of(const std::vector<std::pair<int, std::uint32_t>>& entries) {
    byte_counts counts{};
    for (const auto& [value, count] : entries) {
        counts[static_cast<std::size_t>(value)] = count;
    }
    return counts;
}

std::vector<std::pair<int, std::uint32_t>> each_value(int values, std::uint32_t count) {
    std::vector<std::pair<int, std::uint32_t>> entries;
    for (int value = 0; value < values; ++value) {
        entries.emplace_back(value, count);
    }
    return entries;
}

// Expected values from a high-precision reference: each logarithm rounded to
// nearest, every other step in double in the defined order. They are exact,
// so that a change in the order of operations shows in the last bit.
TEST(EntropyOfCounts, KnownDistributionsBitForBit) {
    const entropy_case cases[] = {
        {"a a b", {{'a', 2}, {'b', 1}}, 3, 0.9182958340544896},
        {"five and three", {{'a', 5}, {'b', 3}}, 8, 0.95443400292496494},
        {"one, two, three", {{'a', 1}, {'b', 2}, {'c', 3}}, 6, 1.4591479170272448},
        {"all 256 once", each_value(256, 1), 256, 8.0},
        {"four once", each_value(4, 1), 4, 2.0},
        {"two five times", {{'x', 5}, {'y', 5}}, 10, 1.0},
        {"million zeros and a one", {{0, 1000000}, {1, 1}}, 1000001, 2.137424295738942e-05},
        {"ceiling and a one", {{0, counter_ceiling}, {1, 1}}, stream_size{counter_ceiling} + 1, 7.786484213507662e-09},
        {"high values", {{0x80, 1}, {0xff, 1}}, 2, 1.0},
    };
    for (const auto& [name, counts, total, expected] : cases) {
        EXPECT_EQ(entropy_of_counts(table_of(counts), total), expected) << name;
    }
}

TEST(EntropyOfCounts, SingleValueIsPositiveZero) {
    for (const std::uint32_t count : {1U, 7U, counter_ceiling}) {
        const double entropy = entropy_of_counts(table_of({{42, count}}), count);
        EXPECT_EQ(entropy, 0.0);
        // Needed besides the comparison above, which -0.0 would pass too, since it equals 0.0.
        EXPECT_FALSE(std::signbit(entropy)) << count;
    }
}

TEST(EntropyOfCounts, NearlyEqualCountsGiveEight) {
    byte_counts counts{};
    for (std::size_t value = 0; value < counts.size(); ++value) {
        // Even values get 4294967294, odd ones 4294967293.
        counts[value] = counter_ceiling - static_cast<std::uint32_t>(value % 2);
    }
    // Widened before multiplying, as the sum, 1099511627136, does not fit 32 bits. The true
    // entropy lies below 8 by far less than a double can show there.
    const stream_size total = 128 * stream_size{counter_ceiling} + 128 * stream_size{counter_ceiling - 1};
    EXPECT_EQ(entropy_of_counts(counts, total), 8.0);
}

TEST(EntropyOfCounts, NegativeTotalIsRejected) {
    // One occurrence in a total of -1 makes the frequency -1.
    EXPECT_EQ(failure_message([] { entropy_of_counts(table_of({{'a', 1}}), -1); }), "Probability is non-positive");
}

}  // namespace
