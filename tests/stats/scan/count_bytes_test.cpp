#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "fake_sources.hpp"
#include "failure_message.hpp"
#include "stats/stats.hpp"

namespace {

std::string random_bytes(std::size_t length, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(length, '\0');
    for (char& each : bytes) {
        each = static_cast<char>(byte(generator));
    }
    return bytes;
}

byte_counts reference_counts(const std::string& bytes) {
    byte_counts counts{};
    for (const char each : bytes) {
        ++counts[static_cast<unsigned char>(each)];
    }
    return counts;
}

stream_size sum_of(const byte_counts& counts) {
    return std::accumulate(counts.begin(), counts.end(), stream_size{0});
}

TEST(CountBytes, CountsEveryByteValueUnaltered) {
    std::string all_values;
    for (int value = 0; value < 256; ++value) {
        all_values += static_cast<char>(value);
    }
    const std::string inputs[] = {"aab", "x", all_values, "\r\n\r\n\x1a\x1a\x1a tail",
                                 std::string("\xff\x80\x7f\x00", 4)};
    for (const std::string& input : inputs) {
        chunked_source source(input);
        std::istream stream(&source);
        byte_counts counts;
        EXPECT_EQ(count_bytes(stream, counts), static_cast<stream_size>(input.size()));
        EXPECT_EQ(counts, reference_counts(input));
        EXPECT_TRUE(stream.eof());
    }
}

// The scan asks for blocks of 128 KiB: a stream of a whole number of blocks
// takes one more read to find its end, and loses nothing at a boundary,
// neither of a block nor of the 4096-byte units that it counts in.
TEST(CountBytes, BlockBoundariesEndOnEndOfFile) {
    constexpr std::size_t block = 131072;
    struct boundary_case {
        std::size_t length;
        int block_reads;
    };
    const boundary_case cases[] = {{1, 1},         {4095, 1},      {4096, 1},          {4097, 1},
                                   {block - 1, 1}, {block, 2},     {block + 1, 2},     {2 * block, 3},
                                   {2 * block + 4097, 3}};
    for (const auto& [length, block_reads] : cases) {
        const std::string input = random_bytes(length, static_cast<unsigned>(length));
        chunked_source source(input);
        std::istream stream(&source);
        byte_counts counts;
        EXPECT_EQ(count_bytes(stream, counts), static_cast<stream_size>(length)) << length;
        EXPECT_EQ(counts, reference_counts(input)) << length;
        EXPECT_EQ(source.block_reads(), block_reads) << length;
    }
}

TEST(CountBytes, SourceDeliveringShortChunksLosesNothing) {
    const std::string input = random_bytes(20000, 7);
    const std::vector<std::size_t> chunk_patterns[] = {{1}, {7}, {4095}, {4097}, {1, 4096, 3}, {65536}};
    for (const auto& pattern : chunk_patterns) {
        chunked_source source(input, pattern);
        std::istream stream(&source);
        byte_counts counts;
        EXPECT_EQ(count_bytes(stream, counts), 20000);
        EXPECT_EQ(counts, reference_counts(input));
    }
}

TEST(CountBytes, StaleTableIsClearedFirst) {
    chunked_source source("aab");
    std::istream stream(&source);
    byte_counts counts;
    counts.fill(123456);
    EXPECT_EQ(count_bytes(stream, counts), 3);
    EXPECT_EQ(counts[static_cast<unsigned char>('a')], 2U);
    EXPECT_EQ(counts[static_cast<unsigned char>('b')], 1U);
    EXPECT_EQ(sum_of(counts), 3);
}

TEST(CountBytes, EmptyInputIsRejected) {
    chunked_source source("");
    std::istream stream(&source);
    byte_counts counts;
    counts.fill(9);
    EXPECT_EQ(failure_message([&] { count_bytes(stream, counts); }), "Stream is empty");
    EXPECT_EQ(sum_of(counts), 0);
}

TEST(CountBytes, StreamAtEndOnEntryIsNotRead) {
    chunked_source source("not to be read");
    std::istream stream(&source);
    stream.setstate(std::ios_base::eofbit);
    byte_counts counts;
    EXPECT_EQ(failure_message([&] { count_bytes(stream, counts); }), "Stream is empty");
    EXPECT_EQ(source.block_reads(), 0);
}

TEST(CountBytes, StreamFailedOnEntryCannotBeRead) {
    for (const auto state : {std::ios_base::failbit, std::ios_base::badbit}) {
        chunked_source source("data");
        std::istream stream(&source);
        stream.setstate(state);
        byte_counts counts;
        EXPECT_EQ(failure_message([&] { count_bytes(stream, counts); }), "Cannot read stream");
    }
}

TEST(CountBytes, StreamWhoseMaskHoldsTheNewFlagRaisesItsFailure) {
    chunked_source source("data");
    std::istream stream(&source);
    stream.exceptions(std::ios_base::failbit);
    stream.setstate(std::ios_base::badbit);
    byte_counts counts;
    EXPECT_THROW(count_bytes(stream, counts), std::ios_base::failure);
}

TEST(CountBytes, SourceThatThrowsMidStream) {
    const std::string input = random_bytes(200000, 3);
    {
        // With bad in the mask the source's own exception passes through.
        chunked_source source(input, {4096}, 140000);
        std::istream stream(&source);
        stream.exceptions(std::ios_base::badbit);
        byte_counts counts;
        EXPECT_THROW(count_bytes(stream, counts), std::range_error);
        EXPECT_TRUE(stream.bad());
    }
    {
        // Without it the read returns with bad set, which is not an end.
        chunked_source source(input, {4096}, 140000);
        std::istream stream(&source);
        byte_counts counts;
        EXPECT_EQ(failure_message([&] { count_bytes(stream, counts); }), "Cannot read stream");
        EXPECT_EQ(sum_of(counts), 131072) << "the first block stays counted";
    }
}

// The ceiling tests read four thousand million bytes each.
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
// through the layout the scan counts in here, the vector one where it
// runs: both may, and one more occurrence of either is rejected, so that
// the watch reads both in what that layout holds.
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
