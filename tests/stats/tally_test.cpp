/*
 * Checks the table-based byte counter against a plain loop that adds one per byte. Counting takes
 * two steps: tally() gathers occurrences in the tables, then add_tallies() moves them into the
 * final counts and leaves the tables at zero. Two tests send the same shaped inputs through both
 * steps, one from zero counts and one from counts close to the ceiling; another tallies twice
 * before adding in.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "stats/tally.hpp"

namespace {

using byte_string = std::vector<unsigned char>;

byte_counts plain_counts(const byte_string& bytes) {
    byte_counts counts{};
    for (const unsigned char byte : bytes) {
        ++counts[byte];
    }
    return counts;
}

byte_counts fast_counts(const byte_string& bytes) {
    // The tables must start at zero, because tally() adds to whatever they already hold.
    tally_tables tables{};
    tally(tables, bytes);
    byte_counts counts{};
    add_tallies(counts, tables);
    return counts;
}

// Inputs of every shape the fast path treats differently: no runs, runs of
// sixteen equal bytes (aligned or not), and the tail after the last word.
std::vector<std::pair<std::string, byte_string>> shaped_inputs() {
    // The fixed seed repeats the generator's sequence in every run, so a failing input can be
    // reproduced from its label.
    std::mt19937 generator(99);
    std::vector<std::pair<std::string, byte_string>> inputs;
    for (const int size : {0, 1, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 4095, 4096}) {
        const auto length = static_cast<std::size_t>(size);
        byte_string uniform(length), skewed(length), equal(length, 0xe5), two_values(length);
        std::geometric_distribution<int> geometric(0.2);
        for (std::size_t i = 0; i < length; ++i) {
            uniform[i] = static_cast<unsigned char>(generator());
            // Small values dominate (0 comes up about one time in five); the cap keeps a rare draw
            // above 255 from wrapping round in the cast.
            skewed[i] = static_cast<unsigned char>(std::min(255, geometric(generator)));
            two_values[i] = generator() % 8 == 0 ? 0x00 : 0xff;
        }
        const auto label = [size](std::string kind) { return kind.append(", length ").append(std::to_string(size)); };
        inputs.emplace_back(label("uniform"), uniform);
        inputs.emplace_back(label("skewed"), skewed);
        inputs.emplace_back(label("all equal"), equal);
        inputs.emplace_back(label("two values"), two_values);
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
        // Runs are 0 to 39 bytes long, and the random byte after each shifts where the next one
        // starts. From run 256 on, the cast starts the values again at 0.
        runs_and_noise.insert(runs_and_noise.end(), generator() % 40, static_cast<unsigned char>(run));
        runs_and_noise.push_back(static_cast<unsigned char>(generator()));
    }
    inputs.emplace_back("runs of every length", runs_and_noise);
    return inputs;
}

TEST(Tally, AgreesWithThePlainLoop) {
    for (const auto& [name, bytes] : shaped_inputs()) {
        EXPECT_EQ(fast_counts(bytes), plain_counts(bytes)) << name;
    }
}

TEST(Tally, AddsToWhatTheTablesHold) {
    const byte_string bytes(4096, 0x41);
    tally_tables tables{};
    tally(tables, bytes);
    tally(tables, bytes);
    byte_counts counts{};
    // A start other than 0 shows that add_tallies() adds to the counts and does not overwrite
    // them.
    counts[0x41] = 5;
    add_tallies(counts, tables);
    EXPECT_EQ(counts[0x41], 5U + 8192U);
    for (const byte_counts& table : tables) {
        EXPECT_EQ(table, byte_counts{}) << "tables are cleared";
    }
}

TEST(Tally, CountsJustBelowTheCeilingStayExact) {
    for (const auto& [name, bytes] : shaped_inputs()) {
        const byte_counts expected_block = plain_counts(bytes);
        byte_counts counts{};
        // Leaves room for exactly this input: 4096 equal bytes bring the counter of 0xe5 to the
        // ceiling itself.
        counts.fill(counter_ceiling - static_cast<std::uint32_t>(bytes.size()));
        tally_tables tables{};
        tally(tables, bytes);
        add_tallies(counts, tables);
        for (std::size_t value = 0; value < counts.size(); ++value) {
            ASSERT_EQ(counts[value], counter_ceiling - bytes.size() + expected_block[value]) << name;
        }
    }
}

}  // namespace
