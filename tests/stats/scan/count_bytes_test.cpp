/*
 * Feeds count_bytes with in-memory streams and checks the returned length, the table of counts and
 * the way failures are reported. A chunked_source supplies the bytes, in chosen chunk sizes where
 * a test gives them, and a std::istream reads through a pointer to it, so the source is declared
 * first and outlives the stream. Reading uses both up, which is why a fresh pair is built for
 * every case. Successful counts of varied bytes are compared with reference_counts, and rejected
 * streams by the text that failure_message returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "byte_strings.hpp"
#include "fake_sources.hpp"
#include "failure_message.hpp"
#include "stats/stats.hpp"

namespace {

TEST(CountBytes, CountsEveryByteValueUnaltered) {
    std::string all_values;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int value = 0; value < 256; ++value) {
        all_values += static_cast<char>(value);
    }
    // Carriage returns and 0x1a are bytes that a text-mode read may alter or take for the end. The
    // last input states its length, 4, because a plain C string would stop before its final zero
    // byte.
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

// The scan asks for blocks of 256 KiB: a stream of a whole number of blocks
// takes one more read to find its end, and loses nothing at a boundary,
// neither of a block nor of the 4096-byte units that it counts in.
TEST(CountBytes, BlockBoundariesEndOnEndOfFile) {
    // The test's own figure, not block_size: the boundaries are what it checks.
    constexpr std::size_t block = 262144;
    struct boundary_case {
        std::size_t length;
        int block_reads;
    };
    // A short block reveals the end by itself: 2 * block + 4097 takes two full reads and one short
    // one, 3 in all. Exactly 2 * block also takes 3, the last of them empty.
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
    // The 20000 bytes fit in one block, so the smaller chunks must be gathered within it. 4095 and
    // 4097 put chunk ends out of step with the 4096-byte units, and 65536 exceeds the whole input.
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
    // Adding to the old entries would give 123458 for 'a' instead of 2; the sum below also catches
    // leftovers in entries that the input never touches.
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
    // The table is cleared even when the call throws: 256 entries of 9 would otherwise sum to
    // 2304.
    EXPECT_EQ(sum_of(counts), 0);
}

TEST(CountBytes, StreamAtEndOnEntryIsNotRead) {
    chunked_source source("not to be read");
    std::istream stream(&source);
    // The end flag alone does not make fail() true, so this stream counts as empty, not as
    // unreadable.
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
    // Bad is not in the mask, so this call does not throw; the exception expected below has to
    // come out of count_bytes.
    stream.setstate(std::ios_base::badbit);
    byte_counts counts;
    EXPECT_THROW(count_bytes(stream, counts), std::ios_base::failure);
}

TEST(CountBytes, SourceThatThrowsMidStream) {
    // The throwing point, 280000, lies past the first block of 262144 bytes and inside the second.
    const std::string input = random_bytes(400000, 3);
    {
        // With bad in the mask the source's own exception passes through.
        chunked_source source(input, {4096}, 280000);
        std::istream stream(&source);
        stream.exceptions(std::ios_base::badbit);
        byte_counts counts;
        EXPECT_THROW(count_bytes(stream, counts), std::range_error);
        EXPECT_TRUE(stream.bad());
    }
    {
        // Without it the read returns with bad set, which is not an end.
        chunked_source source(input, {4096}, 280000);
        std::istream stream(&source);
        byte_counts counts;
        EXPECT_EQ(failure_message([&] { count_bytes(stream, counts); }), "Cannot read stream");
        // The 17856 bytes between the block's end and the throwing point are left out of the
        // counts.
        EXPECT_EQ(sum_of(counts), 262144) << "the first block stays counted";
    }
}

}  // namespace
