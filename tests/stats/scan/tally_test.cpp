#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "byte_strings.hpp"
#include "stats/scan/tally.hpp"

namespace {

using byte_string = std::vector<unsigned char>;

// Every layout this processor runs.
std::vector<tally_layout> layouts() {
    std::vector<tally_layout> runs = {tally_layout::pairs, tally_layout::subtables};
    if (vector_layout_runs()) {
        runs.push_back(tally_layout::vector);
    }
    return runs;
}

const char* name_of(tally_layout layout) {
    constexpr const char* names[] = {"pairs", "subtables", "vector"};
    return names[static_cast<std::size_t>(layout)];
}

byte_counts fast_counts(const byte_string& bytes, tally_layout layout) {
    tally_tables tables{};
    tally(tables, bytes, layout);
    byte_counts counts{};
    add_tallies(counts, tables);
    return counts;
}

byte_string text_of(std::size_t length, std::mt19937& generator) {
    const std::string words[] = {"the ", "entropy ", "of ", "a ", "stream\n", "is ", "measured ", "in ", "bits. "};
    byte_string text;
    while (text.size() < length) {
        const std::string& word = words[generator() % std::size(words)];
        text.insert(text.end(), word.begin(), word.end());
    }
    text.resize(length);
    return text;
}

// Inputs of every shape the fast path treats differently: no runs, text,
// runs of one byte (64-byte chunks and the chunks and pairs around them),
// and the tails after the last chunk and the last pair.
std::vector<std::pair<std::string, byte_string>> shaped_inputs() {
    std::mt19937 generator(99);
    std::vector<std::pair<std::string, byte_string>> inputs;
    for (const int size : {0, 1, 2, 3, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 4095, 4096, 4097}) {
        const auto length = static_cast<std::size_t>(size);
        byte_string uniform(length), skewed(length), equal(length, 0xe5), two_values(length), alternating(length);
        std::geometric_distribution<int> geometric(0.2);
        for (std::size_t i = 0; i < length; ++i) {
            uniform[i] = static_cast<unsigned char>(generator());
            skewed[i] = static_cast<unsigned char>(std::min(255, geometric(generator)));
            two_values[i] = generator() % 8 == 0 ? 0x00 : 0xff;
            alternating[i] = i % 2 == 0 ? 0x00 : 0xff;
        }
        const auto label = [size](std::string kind) { return kind.append(", length ").append(std::to_string(size)); };
        inputs.emplace_back(label("uniform"), uniform);
        inputs.emplace_back(label("skewed"), skewed);
        inputs.emplace_back(label("text"), text_of(length, generator));
        inputs.emplace_back(label("all equal"), equal);
        inputs.emplace_back(label("two values"), two_values);
        inputs.emplace_back(label("alternating"), alternating);
    }
    // Runs of 0x00 and 0xFF of every length from 0 to 200 in random bytes,
    // starting on both sides of a 64-byte and of a 4096-byte boundary, and
    // ending on the last byte of a block.
    for (int length = 0; length <= 200; ++length) {
        const auto run = static_cast<std::size_t>(length);
        for (const std::size_t start : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64 - 5},
                                        std::size_t{4096 - 100}, std::size_t{4096 - 1}, 4096 - run}) {
            const auto value = static_cast<unsigned char>(length % 2 == 0 ? 0x00 : 0xff);
            byte_string bytes(start + run + 70);
            for (unsigned char& byte : bytes) {
                byte = static_cast<unsigned char>(generator());
            }
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), run, value);
            inputs.emplace_back("run of " + std::to_string(length) + " at " + std::to_string(start), bytes);
        }
    }
    byte_string all_values;
    for (int round = 0; round < 16; ++round) {
        for (int value = 0; value < 256; ++value) {
            all_values.push_back(static_cast<unsigned char>(value));
        }
    }
    inputs.emplace_back("all 256 values, 16 times", all_values);
    byte_string runs_and_noise;
    for (int run = 0; run < 300; ++run) {
        runs_and_noise.insert(runs_and_noise.end(), generator() % 200, static_cast<unsigned char>(run));
        runs_and_noise.push_back(static_cast<unsigned char>(generator()));
    }
    inputs.emplace_back("runs of every length", runs_and_noise);
    return inputs;
}

TEST(Tally, EachLayoutAgreesWithThePlainLoop) {
    for (const tally_layout layout : layouts()) {
        for (const auto& [name, bytes] : shaped_inputs()) {
            EXPECT_EQ(fast_counts(bytes, layout), reference_counts(bytes)) << name << " in " << name_of(layout);
        }
    }
}

// The same inputs through the whole scan: blocks counted in units,
// the tables added in at the end, and the total.
TEST(Tally, ScanAgreesWithThePlainLoop) {
    for (const auto& [name, bytes] : shaped_inputs()) {
        if (bytes.empty()) {
            continue;
        }
        std::istringstream stream(std::string(bytes.begin(), bytes.end()));
        byte_counts counts;
        EXPECT_EQ(count_bytes(stream, counts), static_cast<stream_size>(bytes.size())) << name;
        EXPECT_EQ(counts, reference_counts(bytes)) << name;
    }
}

// A unit of one byte is counted in one addition; a unit of one byte but for
// one, wherever in its 256-byte tests and at their edges, is left alone.
TEST(Tally, UnitsOfOneByteAreCountedAtOnce) {
    for (const std::size_t odd_one : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8},
                                      std::size_t{63}, std::size_t{64}, std::size_t{255}, std::size_t{256},
                                      std::size_t{257}, std::size_t{2048}, std::size_t{4095}}) {
        for (const int value : {0x00, 0x01, 0xff}) {
            byte_string unit(unit_size, static_cast<unsigned char>(value));
            tally_tables tables{};
            ASSERT_TRUE(tally_if_run(tables, std::span(unit).first<unit_size>()));
            unit[odd_one] = static_cast<unsigned char>(value ^ 0x80);
            EXPECT_FALSE(tally_if_run(tables, std::span(unit).first<unit_size>())) << "odd byte at " << odd_one;
            byte_counts counts{};
            add_tallies(counts, tables);
            byte_counts expected{};
            expected[static_cast<std::size_t>(value)] = unit_size;
            EXPECT_EQ(counts, expected) << "odd byte at " << odd_one;
        }
    }
}

// What the tables hold of one value, without adding them in, in both
// layouts and from runs, as the ceiling watch reads it.
TEST(Tally, CountInTablesAgreesWithThePlainLoop) {
    for (const tally_layout layout : layouts()) {
        for (const auto& [name, bytes] : shaped_inputs()) {
            tally_tables tables{};
            tally(tables, bytes, layout);
            const byte_string run(unit_size, 0xe5);
            tally_if_run(tables, std::span(run).first<unit_size>());
            byte_counts expected = reference_counts(bytes);
            expected[0xe5] += unit_size;
            for (std::size_t value = 0; value < 256; ++value) {
                ASSERT_EQ(count_in_tables(tables, static_cast<unsigned char>(value)), expected[value])
                    << name << " in " << name_of(layout) << ", value " << value;
            }
        }
    }
}

// Every value in every layout, added to counts that were not 0, and every
// counter of the tables cleared.
TEST(Tally, AddsToWhatTheTablesHold) {
    std::mt19937 generator(41);
    byte_string bytes(4096);
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(generator());
    }
    tally_tables tables{};
    for (const tally_layout layout : layouts()) {
        tally(tables, bytes, layout);
    }
    byte_counts counts{};
    counts.fill(5);
    add_tallies(counts, tables);
    const byte_counts once = reference_counts(bytes);
    for (std::size_t value = 0; value < counts.size(); ++value) {
        EXPECT_EQ(counts[value], 5U + layouts().size() * once[value]) << "value " << value;
    }
    EXPECT_TRUE(std::ranges::all_of(tables, [](std::uint32_t counter) { return counter == 0; }))
        << "tables are cleared";
}

TEST(Tally, CountsJustBelowTheCeilingStayExact) {
    for (const tally_layout layout : layouts()) {
        for (const auto& [name, bytes] : shaped_inputs()) {
            const byte_counts expected_block = reference_counts(bytes);
            byte_counts counts{};
            counts.fill(counter_ceiling - static_cast<std::uint32_t>(bytes.size()));
            tally_tables tables{};
            tally(tables, bytes, layout);
            add_tallies(counts, tables);
            for (std::size_t value = 0; value < counts.size(); ++value) {
                ASSERT_EQ(counts[value], counter_ceiling - bytes.size() + expected_block[value])
                    << name << " in " << name_of(layout);
            }
        }
    }
}

}  // namespace
