#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "byte_strings.hpp"
#include "fake_sources.hpp"
#include "failure_message.hpp"
#include "stats/stats.hpp"

namespace {

// Each test reads four thousand million bytes or more: they are a test of
// their own (label `ceiling`), which the emulated builds leave out.
TEST(CountBytesCeiling, CounterMayReachTheCeiling) {
    repeated_source source(std::string(1, '\0'), counter_ceiling, "\x01");
    std::istream stream(&source);
    byte_counts counts;
    EXPECT_EQ(count_bytes(stream, counts), stream_size{counter_ceiling} + 1);
    EXPECT_EQ(counts[0], counter_ceiling);
    EXPECT_EQ(counts[1], 1U);
}

TEST(CountBytesCeiling, OccurrencePastTheCeilingIsRejected) {
    repeated_source source("\xab", stream_size{counter_ceiling} + 1);
    std::istream stream(&source);
    byte_counts counts;
    EXPECT_EQ(failure_message([&] { count_bytes(stream, counts); }), "Character count too large");
    EXPECT_EQ(counts[0xab], counter_ceiling);
    EXPECT_EQ(sum_of(counts), stream_size{counter_ceiling});
}

// The byte past the ceiling arrives inside a full block, after the headroom
// was worked out again from the other value's count: 4097 bytes of 0x01
// first, so that the blocks of 0x00 that follow start one byte later.
TEST(CountBytesCeiling, OccurrencePastTheCeilingInsideAFullBlockIsRejected) {
    repeated_source source(std::string(1, '\0'), stream_size{counter_ceiling} + 1, {}, std::string(4097, '\x01'));
    std::istream stream(&source);
    byte_counts counts;
    EXPECT_EQ(failure_message([&] { count_bytes(stream, counts); }), "Character count too large");
    EXPECT_EQ(counts[1], 4097U);
    EXPECT_EQ(counts[0], counter_ceiling);
    EXPECT_EQ(sum_of(counts), 4097 + stream_size{counter_ceiling});
}

// Two byte values in turn never form a run, so they reach the ceiling
// through the layouts the scan counts in here, from the first it chooses
// (the vector one where it runs, as VectorLayout's tests hold it to): both
// may, and one more occurrence of either is rejected, so that the watch
// reads both in what those layouts hold.
TEST(CountBytesCeiling, PairedValuesReachTheCeilingThroughTheFastPath) {
    for (const char* const extra : {"a", "b"}) {
        repeated_source source("ab", counter_ceiling, extra);
        std::istream stream(&source);
        byte_counts counts;
        EXPECT_EQ(failure_message([&] { count_bytes(stream, counts); }), "Character count too large") << extra;
        EXPECT_EQ(counts['a'], counter_ceiling);
        EXPECT_EQ(counts['b'], counter_ceiling);
        EXPECT_EQ(sum_of(counts), 2 * stream_size{counter_ceiling});
    }
}

// A counter that comes within a block of the ceiling and stays there is
// watched through a long tail of other bytes, which the fast path counts:
// the value's last occurrences are taken up to the ceiling, and the one past
// it, far into the tail, is rejected with every byte before it counted.
TEST(CountBytesCeiling, LongTailAfterACounterNearTheCeiling) {
    constexpr std::size_t tail_length = 80 << 20;
    constexpr std::uint32_t left = 1000;
    std::string tail = random_bytes(tail_length, 11);
    std::replace(tail.begin(), tail.end(), '\0', '\x01');
    std::mt19937 generator(12);
    std::vector<std::size_t> zeros(left + 1);
    for (std::size_t& at : zeros) {
        at = generator() % tail_length;
        tail[at] = '\0';
    }
    std::sort(zeros.begin(), zeros.end());
    zeros.erase(std::unique(zeros.begin(), zeros.end()), zeros.end());
    ASSERT_GT(zeros.size(), left);
    const auto prefix_counts = [&](std::size_t length) {
        byte_counts counts = reference_counts(tail.substr(0, length));
        counts[0] += counter_ceiling - left;
        return counts;
    };
    {
        // All but the last planted zero: the counter reaches the ceiling.
        const std::string accepted = tail.substr(0, zeros[left]);
        repeated_source source(std::string(1, '\0'), counter_ceiling - left, accepted);
        std::istream stream(&source);
        byte_counts counts;
        EXPECT_EQ(count_bytes(stream, counts), stream_size{counter_ceiling} - left + stream_size(accepted.size()));
        EXPECT_EQ(counts, prefix_counts(accepted.size()));
        EXPECT_EQ(counts[0], counter_ceiling);
    }
    {
        repeated_source source(std::string(1, '\0'), counter_ceiling - left, tail);
        std::istream stream(&source);
        byte_counts counts;
        EXPECT_EQ(failure_message([&] { count_bytes(stream, counts); }), "Character count too large");
        EXPECT_EQ(counts, prefix_counts(zeros[left]));
    }
}

}  // namespace
