#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "stats/scan/layout_choice.hpp"

namespace {

constexpr std::size_t block_units = 32;
constexpr std::size_t block_size = block_units * unit_size;

// A processor as a fake clock sees it: counting a unit in pairs costs 64
// ticks and half a tick for each distinct byte value in it, cheap on text
// (about 1.7 times faster than the sub-tables) and dear on random bytes
// (1.5 times slower); in sub-tables 128 ticks whatever the bytes. The clock
// advances by what is counted, and the scan's whole cost is kept beside it.
clock_ticks fake_now = 0;
clock_ticks fake_total = 0;

clock_ticks cost_of(std::span<const unsigned char> bytes, tally_layout layout) {
    const auto scale = [&](std::size_t per_unit) {
        return static_cast<clock_ticks>(per_unit * bytes.size() / unit_size);
    };
    if (layout == tally_layout::subtables) {
        return scale(128);
    }
    std::bitset<256> seen;
    for (const unsigned char byte : bytes) {
        seen.set(byte);
    }
    return scale(64 + seen.count() / 2);
}

void costed_tally(tally_tables& tables, std::span<const unsigned char> bytes, tally_layout layout) {
    tally(tables, bytes, layout);
    const clock_ticks cost = cost_of(bytes, layout);
    fake_now += cost;
    fake_total += cost;
}

clock_ticks fake_clock() {
    return fake_now;
}

// Unit kinds: text (about 20 values), random bytes (all 256), zeros, which
// neither layout counts, and random bytes with one value planted at every
// 256th byte.
enum class kind : unsigned char { text, random, zeros, planted };

void fill_unit(unsigned char* unit, kind unit_kind, std::mt19937& generator) {
    static const std::string words = "the entropy of a stream is measured in bits per byte\n";
    for (std::size_t at = 0; at < unit_size; ++at) {
        switch (unit_kind) {
        case kind::text:
            unit[at] = static_cast<unsigned char>(words[(at * 7 + generator() % 3) % words.size()]);
            break;
        case kind::zeros:
            unit[at] = 0;
            break;
        case kind::random:
        case kind::planted:
            unit[at] = static_cast<unsigned char>(generator());
            break;
        }
        if (unit_kind == kind::planted && at % 256 == 0) {
            unit[at] = 0xa5;
        }
    }
}

struct pattern_case {
    std::string name;
    std::function<kind(std::size_t unit)> kind_of;
};

// 32 MiB: long enough that the first blocks, counted before any trial, do
// not decide the figure.
constexpr std::size_t pattern_blocks = 256;

std::vector<unsigned char> bytes_of(const pattern_case& pattern) {
    std::mt19937 generator(5);
    std::vector<unsigned char> bytes(pattern_blocks * block_size);
    for (std::size_t unit = 0; unit < pattern_blocks * block_units; ++unit) {
        fill_unit(bytes.data() + unit * unit_size, pattern.kind_of(unit), generator);
    }
    return bytes;
}

// The scan's cost on `bytes`, block by block through the choice.
clock_ticks chosen_cost(const std::vector<unsigned char>& bytes, tally_tables& tables) {
    fake_total = 0;
    layout_choice choice;
    for (std::size_t at = 0; at < bytes.size(); at += block_size) {
        tally_block(tables, choice, std::span(bytes).subspan(at, block_size), fake_clock, costed_tally);
    }
    return fake_total;
}

// The cost with `layout` forced: every unit but the runs in it.
clock_ticks forced_cost(const std::vector<unsigned char>& bytes, tally_layout layout) {
    clock_ticks cost = 0;
    for (std::size_t at = 0; at < bytes.size(); at += unit_size) {
        const auto unit = std::span(bytes).subspan(at, unit_size);
        if (std::ranges::count(unit, unit[0]) != static_cast<std::ptrdiff_t>(unit_size)) {
            cost += cost_of(unit, layout);
        }
    }
    return cost;
}

kind text_or_random(bool text) {
    return text ? kind::text : kind::random;
}

// Inputs built to mislead a chooser: content that changes at the trial's own
// periods (a few units of each block, every other unit, every other block),
// periodic content in and out of step with the block, a byte planted at a
// power-of-two stride, and halves of each kind.
const std::vector<pattern_case> misleading_patterns = {
    {"text", [](std::size_t) { return kind::text; }},
    {"random bytes", [](std::size_t) { return kind::random; }},
    {"random bytes with a byte planted every 256", [](std::size_t) { return kind::planted; }},
    {"units 4 to 11 of each block zeros, the rest text",
     [](std::size_t unit) { return unit % block_units >= 4 && unit % block_units < 12 ? kind::zeros : kind::text; }},
    {"units 4 to 11 of each block zeros, the rest random",
     [](std::size_t unit) { return unit % block_units >= 4 && unit % block_units < 12 ? kind::zeros : kind::random; }},
    {"the first 4 units of each block text, the rest random",
     [](std::size_t unit) { return text_or_random(unit % block_units < 4); }},
    {"the first 4 units of each block random, the rest text",
     [](std::size_t unit) { return text_or_random(unit % block_units >= 4); }},
    {"the last 6 units of each block text, the rest random",
     [](std::size_t unit) { return text_or_random(unit % block_units >= 26); }},
    {"every other unit text, the others random", [](std::size_t unit) { return text_or_random(unit % 2 == 0); }},
    {"every other unit zeros, the others random",
     [](std::size_t unit) { return unit % 2 == 0 ? kind::zeros : kind::random; }},
    {"two units text, two random", [](std::size_t unit) { return text_or_random(unit % 4 < 2); }},
    {"two units text in every eight, the rest random", [](std::size_t unit) { return text_or_random(unit % 8 < 2); }},
    {"one unit random in every four, the rest text", [](std::size_t unit) { return text_or_random(unit % 4 != 1); }},
    {"text and random every 3 units", [](std::size_t unit) { return text_or_random(unit % 6 < 3); }},
    {"every other block text, the others random",
     [](std::size_t unit) { return text_or_random(unit / block_units % 2 == 0); }},
    {"a period of 33 units, 8 of them random",
     [](std::size_t unit) { return text_or_random(unit % 33 >= 8); }},
    {"a period of 31 units, 8 of them text",
     [](std::size_t unit) { return text_or_random(unit % 31 < 8); }},
    {"text, then random bytes",
     [](std::size_t unit) { return text_or_random(unit < pattern_blocks * block_units / 2); }},
    {"random bytes, then text",
     [](std::size_t unit) { return text_or_random(unit >= pattern_blocks * block_units / 2); }},
    {"zeros, then text", [](std::size_t unit) {
         return unit < pattern_blocks * block_units / 2 ? kind::zeros : kind::text;
     }},
};

// Bounded regret: whatever the input, the choice costs at most 1.05 times
// the better of the two layouts forced on it.
TEST(LayoutChoice, CostsLittleMoreThanTheBetterLayoutForced) {
    const auto tables = std::make_unique<tally_tables>();
    for (const pattern_case& pattern : misleading_patterns) {
        const std::vector<unsigned char> bytes = bytes_of(pattern);
        const clock_ticks pairs = forced_cost(bytes, tally_layout::pairs);
        const clock_ticks subtables = forced_cost(bytes, tally_layout::subtables);
        const clock_ticks chosen = chosen_cost(bytes, *tables);
        EXPECT_LE(20 * chosen, 21 * std::min(pairs, subtables))
            << pattern.name << ": chosen " << chosen << ", pairs " << pairs << ", sub-tables " << subtables;
        tables->fill(0);
    }
}

// A real change of kind turns the choice within a few blocks, whichever
// way it goes.
TEST(LayoutChoice, FollowsAChangeOfKindWithinAFewBlocks) {
    for (const auto& [first, then, winner] :
         {std::tuple{kind::text, kind::random, tally_layout::subtables},
          std::tuple{kind::random, kind::text, tally_layout::pairs}}) {
        std::mt19937 generator(3);
        std::vector<unsigned char> block(block_size);
        const auto fill_block = [&](kind unit_kind) {
            for (std::size_t unit = 0; unit < block_units; ++unit) {
                fill_unit(block.data() + unit * unit_size, unit_kind, generator);
            }
        };
        const auto tables = std::make_unique<tally_tables>();
        layout_choice choice;
        fill_block(first);
        for (int blocks = 0; blocks < 8; ++blocks) {
            tally_block(*tables, choice, block, fake_clock, costed_tally);
        }
        ASSERT_NE(choice.layout, winner);
        fill_block(then);
        int blocks_to_turn = 0;
        while (choice.layout != winner && blocks_to_turn < 100) {
            tally_block(*tables, choice, block, fake_clock, costed_tally);
            ++blocks_to_turn;
        }
        EXPECT_LE(blocks_to_turn, 8) << "blocks to turn";
    }
}

// Counts `bytes` block by block through the choice under `clock`, and
// returns how often the clock was read.
std::size_t clock_reads = 0;
std::vector<clock_ticks> readings;

clock_ticks scripted_clock() {
    return readings[clock_reads++ % readings.size()];
}

byte_counts counted_through_choice(const std::vector<unsigned char>& bytes, tally_tables& tables) {
    layout_choice choice;
    for (std::size_t at = 0; at < bytes.size(); at += block_size) {
        tally_block(tables, choice, std::span(bytes).subspan(at, std::min(block_size, bytes.size() - at)),
                    scripted_clock);
    }
    byte_counts counts{};
    add_tallies(counts, tables);
    return counts;
}

// A clock that stands still, runs backwards or jumps changes only which
// layout counts: every byte is counted once.
TEST(LayoutChoice, CountsExactlyWhateverTheClockReads) {
    std::mt19937_64 generator(7);
    const std::vector<std::pair<std::string, std::vector<clock_ticks>>> clocks = {
        {"standing still", {42}},
        {"running backwards", {30, 20, 10, 0, -10}},
        {"jumping both ways",
         {std::numeric_limits<clock_ticks>::min(), std::numeric_limits<clock_ticks>::max(), 0, -1, 1}},
        {"random readings", {static_cast<clock_ticks>(generator()), static_cast<clock_ticks>(generator()),
                             static_cast<clock_ticks>(generator())}},
    };
    // Units of random bytes, text and runs in turn, over blocks and a part.
    std::vector<unsigned char> bytes(5 * block_size + 3 * unit_size + 77);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const std::size_t unit_kind = at / unit_size % 3;
        const auto text = static_cast<unsigned char>("entropy "[at % 8]);
        bytes[at] = unit_kind == 0 ? static_cast<unsigned char>(generator()) : unit_kind == 1 ? text : 0x5a;
    }
    byte_counts expected{};
    for (const unsigned char byte : bytes) {
        ++expected[byte];
    }
    const auto tables = std::make_unique<tally_tables>();
    for (const auto& [name, clock_readings] : clocks) {
        readings = clock_readings;
        EXPECT_EQ(counted_through_choice(bytes, *tables), expected) << name;
    }
}

// Units of one byte are timed for neither layout: a block of them reads no
// clock, and one with fewer other units than a trial takes reads it only
// around those.
TEST(LayoutChoice, RunsOfOneByteAreNotTimed) {
    std::vector<unsigned char> bytes(block_size, 0x33);
    for (std::size_t unit = 0; unit < trial_units - 1; ++unit) {
        bytes[unit * 9 * unit_size + 100] = 0x34;
    }
    readings = {0};
    clock_reads = 0;
    const auto tables = std::make_unique<tally_tables>();
    counted_through_choice(bytes, *tables);
    EXPECT_LE(clock_reads, 2 * (trial_units - 1));
    clock_reads = 0;
    const byte_counts counts = counted_through_choice(std::vector<unsigned char>(block_size, 0x33), *tables);
    EXPECT_EQ(counts[0x33], block_size);
    EXPECT_EQ(clock_reads, 0U);
}

}  // namespace
