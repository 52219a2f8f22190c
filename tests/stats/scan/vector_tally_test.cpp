#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "byte_strings.hpp"
#include "stats/scan/tally.hpp"

namespace {

using byte_string = std::vector<unsigned char>;

// The kernel sorts bytes into bins of 64 values, 4096 bytes at a time, and
// counts each bin in steps of 4, 2 and 1 vectors of 64.
constexpr std::size_t piece = 4096;

byte_counts vector_counts(std::span<const unsigned char> bytes) {
    const auto tables = std::make_unique<tally_tables>();
    tally(*tables, bytes, tally_layout::vector);
    byte_counts counts{};
    add_tallies(counts, *tables);
    return counts;
}

// Every length up to 300 at every place within a vector, so that the
// masked load of the tail, the zeros that round a bin up and the bins' last
// steps meet every remainder. Before each, a piece of random bytes fills
// every bin well past that length, so that the bins hold other bytes where
// the zeros belong, unless they are stored.
TEST(VectorTally, EveryLengthAtEveryAlignment) {
    std::mt19937 generator(17);
    byte_string bytes(300 + 64);
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(generator());
    }
    byte_string filling(piece);
    for (unsigned char& byte : filling) {
        byte = static_cast<unsigned char>(generator());
    }
    const auto scratch = std::make_unique<tally_tables>();
    for (std::size_t offset = 0; offset < 64; ++offset) {
        for (std::size_t length = 0; length <= 300; ++length) {
            tally(*scratch, filling, tally_layout::vector);
            const auto span = std::span(bytes).subspan(offset, length);
            ASSERT_EQ(vector_counts(span), reference_counts(span)) << "length " << length << " at offset " << offset;
        }
    }
}

// Into the first sub-table alone, the vector layout's own: counts that the
// table layouts put elsewhere mean that the vector layout did not count.
TEST(VectorTally, CountsIntoTheFirstSubTableAlone) {
    std::mt19937 generator(19);
    byte_string bytes(3 * piece + 100);
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(generator());
    }
    const auto tables = std::make_unique<tally_tables>();
    tally(*tables, bytes, tally_layout::vector);
    const auto first_subtable = tables->begin() + pair_counters;
    EXPECT_TRUE(std::all_of(tables->begin(), first_subtable, [](std::uint32_t count) { return count == 0; }));
    EXPECT_TRUE(std::all_of(first_subtable + 256, tables->end(), [](std::uint32_t count) { return count == 0; }));
    const byte_counts expected = reference_counts(bytes);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), first_subtable));
}

// Bytes of one bin only, bytes at the edges of the bins, each value alone
// and every value in turn, in lengths that fill a bin's steps of 4, 2 and 1
// vectors, a piece exactly, and each by one more.
TEST(VectorTally, BinsFilledToTheirEdges) {
    std::mt19937 generator(23);
    const auto shaped = [&](std::size_t length, auto value_at) {
        byte_string bytes(length);
        for (std::size_t at = 0; at < length; ++at) {
            bytes[at] = static_cast<unsigned char>(value_at(at));
        }
        return bytes;
    };
    std::vector<std::pair<std::string, std::function<unsigned(std::size_t)>>> kinds;
    for (const unsigned bin : {0U, 1U, 2U, 3U}) {
        kinds.emplace_back("bin " + std::to_string(bin),
                           [&generator, bin](std::size_t) { return bin * 64 + generator() % 64; });
    }
    kinds.emplace_back("edges of the bins", [&generator](std::size_t) {
        constexpr unsigned edges[] = {0, 63, 64, 127, 128, 191, 192, 255};
        return edges[generator() % 8];
    });
    kinds.emplace_back("every value in turn", [](std::size_t at) { return static_cast<unsigned>(at % 256); });
    for (unsigned value = 0; value < 256; ++value) {
        kinds.emplace_back("value " + std::to_string(value), [value](std::size_t) { return value; });
    }
    const std::size_t lengths[] = {64,        128,   192,       256,        320,       448,           piece - 64,
                                   piece - 1, piece, piece + 1, piece + 64, 2 * piece, 2 * piece + 1, 3 * piece + 100};
    for (const std::size_t length : lengths) {
        for (const auto& [name, value_at] : kinds) {
            const byte_string bytes = shaped(length, value_at);
            ASSERT_EQ(vector_counts(bytes), reference_counts(bytes)) << name << ", length " << length;
        }
    }
}

// One value far past what the kernel's narrow counters hold (bytes of 32
// occurrences, planes of up to 31), in units that are not runs, and the
// tables' counters added to, not overwritten, from one span to the next.
TEST(VectorTally, OneValueFarPastTheNarrowCounters) {
    byte_string bytes(1 << 20, 0x9c);
    for (std::size_t at = 4095; at < bytes.size(); at += 4096) {
        bytes[at] = 0x00;
    }
    const auto tables = std::make_unique<tally_tables>();
    for (std::size_t at = 0; at < bytes.size(); at += unit_size) {
        tally(*tables, std::span(bytes).subspan(at, unit_size), tally_layout::vector);
    }
    tally(*tables, bytes, tally_layout::vector);
    byte_counts counts{};
    add_tallies(counts, *tables);
    byte_counts expected = reference_counts(bytes);
    for (std::uint32_t& count : expected) {
        count *= 2;
    }
    EXPECT_EQ(counts, expected);
}

// Random bytes, text and skewed bytes of many lengths at odd places.
TEST(VectorTally, AgreesWithThePlainLoop) {
    std::mt19937 generator(31);
    std::geometric_distribution<int> geometric(0.05);
    for (int round = 0; round < 200; ++round) {
        const std::size_t length = generator() % 20000;
        byte_string bytes(length);
        for (unsigned char& byte : bytes) {
            byte = round % 3 == 0   ? static_cast<unsigned char>(generator())
                   : round % 3 == 1 ? static_cast<unsigned char>("the entropy of a stream\n"[generator() % 24])
                                    : static_cast<unsigned char>(std::min(255, geometric(generator)));
        }
        ASSERT_EQ(vector_counts(bytes), reference_counts(bytes)) << "round " << round << ", length " << length;
    }
}

}  // namespace

// Where no vector layout runs, the whole program says so, on a line that
// the test command shows, and ends with the status that CTest takes for a
// skip (SKIP_RETURN_CODE), which no failing test can end with.
int main(int argc, char** argv) {
    if (!vector_layout_runs()) {
        std::cout << "skipped: no vector layout runs here: it needs an x86 processor with AVX-512 F, BW, VBMI, "
                     "VBMI2, GFNI and BITALG, and a system that saves their registers\n";
        return 77;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
