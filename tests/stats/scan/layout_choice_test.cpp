#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "stats/scan/layout_choice.hpp"

namespace {

// A choice that starts in `layout`, timed against `other`.
layout_choice starting(tally_layout layout, tally_layout other) {
    return {.layout = layout, .other = other, .trial_places = {}};
}

// The choice between the table layouts: the pairs, timed against the
// sub-tables.
const layout_choice tables_timed = starting(tally_layout::pairs, tally_layout::subtables);

// A processor as a fake clock sees it: counting a unit in pairs costs 64
// ticks and half a tick for each distinct byte value in it, cheap on text
// (about 1.75 times faster than the sub-tables) and dear on random bytes
// (1.5 times slower); in sub-tables 128 ticks whatever the bytes, and in
// the vector layout 96, slower than the pairs on text and faster than both on
// random bytes, as in a 32-bit program (where this processor has no vector
// layout, its units are counted in pairs: only their cost matters). The clock
// advances by what is counted, and the scan's whole cost is kept beside it.
// A machine that slows down for a while is the next `slowed_halves` timed
// halves in `slowed_layout` taking a million ticks more.
clock_ticks fake_now = 0;
clock_ticks fake_total = 0;
std::size_t fake_reads = 0;
tally_layout slowed_layout = tally_layout::pairs;
std::size_t slowed_halves = 0;

clock_ticks cost_of(std::span<const unsigned char> bytes, tally_layout layout) {
    const auto scale = [&](std::size_t per_unit) {
        return static_cast<clock_ticks>(per_unit * bytes.size() / unit_size);
    };
    if (layout == tally_layout::subtables) {
        return scale(128);
    }
    if (layout == tally_layout::vector) {
        return scale(96);
    }
    std::bitset<256> seen;
    for (const unsigned char byte : bytes) {
        seen.set(byte);
    }
    return scale(64 + seen.count() / 2);
}

void costed_tally(tally_tables& tables, std::span<const unsigned char> bytes, tally_layout layout) {
    tally(tables, bytes, layout == tally_layout::vector && !vector_layout_runs() ? tally_layout::pairs : layout);
    // A span of several units costs what its units cost one by one.
    clock_ticks cost = 0;
    for (std::size_t at = 0; at < bytes.size(); at += unit_size) {
        cost += cost_of(bytes.subspan(at, std::min(unit_size, bytes.size() - at)), layout);
    }
    fake_now += cost;
    fake_total += cost;
    if (layout == slowed_layout && bytes.size() == unit_size / 2 && slowed_halves > 0) {
        --slowed_halves;
        fake_now += 1000000;
    }
}

clock_ticks fake_clock() {
    ++fake_reads;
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

// 32 MiB: long enough that the first spans, counted before any trial, do
// not decide the figure.
constexpr std::size_t pattern_spans = 256;

std::vector<unsigned char> bytes_of(const pattern_case& pattern) {
    std::mt19937 generator(5);
    std::vector<unsigned char> bytes(pattern_spans * trial_span_units * unit_size);
    for (std::size_t unit = 0; unit < pattern_spans * trial_span_units; ++unit) {
        fill_unit(bytes.data() + unit * unit_size, pattern.kind_of(unit), generator);
    }
    return bytes;
}

// The scan's cost on `bytes`, block by block through the choice.
clock_ticks chosen_cost(const std::vector<unsigned char>& bytes, tally_tables& tables, layout_choice choice) {
    fake_total = 0;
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

// Which unit of its span `unit` is.
std::size_t place_in_span(std::size_t unit) {
    return unit % trial_span_units;
}

bool zeros_from_4_to_11(std::size_t unit) {
    return place_in_span(unit) >= 4 && place_in_span(unit) < 12;
}

// Inputs built to mislead a chooser: content that changes at the trial's own
// periods (a few units of each span, every other unit, spans in turn),
// periodic content in and out of step with the span, a byte planted at a
// power-of-two stride, and halves of each kind.
const std::vector<pattern_case> misleading_patterns = {
    {"text", [](std::size_t) { return kind::text; }},
    {"random bytes", [](std::size_t) { return kind::random; }},
    {"units 4 to 11 of each span zeros, the rest text",
     [](std::size_t unit) { return zeros_from_4_to_11(unit) ? kind::zeros : kind::text; }},
    {"units 4 to 11 of each span zeros, the rest random",
     [](std::size_t unit) { return zeros_from_4_to_11(unit) ? kind::zeros : kind::random; }},
    {"the first 4 units of each span text, the rest random",
     [](std::size_t unit) { return text_or_random(place_in_span(unit) < 4); }},
    {"the first 4 units of each span random, the rest text",
     [](std::size_t unit) { return text_or_random(place_in_span(unit) >= 4); }},
    {"the last 6 units of each span text, the rest random",
     [](std::size_t unit) { return text_or_random(place_in_span(unit) >= trial_span_units - 6); }},
    {"two units text, one random", [](std::size_t unit) { return text_or_random(unit % 3 != 2); }},
    {"every other unit zeros, the others random",
     [](std::size_t unit) { return unit % 2 == 0 ? kind::zeros : kind::random; }},
    {"two units text, three random", [](std::size_t unit) { return text_or_random(unit % 5 < 2); }},
    {"two units text in every eight, the rest random", [](std::size_t unit) { return text_or_random(unit % 8 < 2); }},
    {"one unit random in every four, the rest text", [](std::size_t unit) { return text_or_random(unit % 4 != 1); }},
    {"four units text, two random", [](std::size_t unit) { return text_or_random(unit % 6 < 4); }},
    {"two spans text in every three, the other random",
     [](std::size_t unit) { return text_or_random(unit / trial_span_units % 3 != 2); }},
    {"one span text in every three, the others random",
     [](std::size_t unit) { return text_or_random(unit / trial_span_units % 3 == 0); }},
    {"a period of 33 units, 8 of them random",
     [](std::size_t unit) { return text_or_random(unit % 33 >= 8); }},
    {"a period of 31 units, 8 of them text",
     [](std::size_t unit) { return text_or_random(unit % 31 < 8); }},
    {"text for a third, then random bytes",
     [](std::size_t unit) { return text_or_random(unit < pattern_spans * trial_span_units / 3); }},
    {"random bytes for a third, then text",
     [](std::size_t unit) { return text_or_random(unit >= pattern_spans * trial_span_units / 3); }},
    {"zeros, then text", [](std::size_t unit) {
         return unit < pattern_spans * trial_span_units / 2 ? kind::zeros : kind::text;
     }},
};

// Bounded regret: whatever the input, the choice between the table layouts
// costs at most 1.05 times the better of the two forced on it.
TEST(LayoutChoice, CostsLittleMoreThanTheBetterLayoutForced) {
    const auto tables = std::make_unique<tally_tables>();
    for (const pattern_case& pattern : misleading_patterns) {
        const std::vector<unsigned char> bytes = bytes_of(pattern);
        const clock_ticks pairs = forced_cost(bytes, tally_layout::pairs);
        const clock_ticks subtables = forced_cost(bytes, tally_layout::subtables);
        // A case where the two layouts cost about the same cannot tell a
        // chooser that follows the bytes from one that never moves.
        EXPECT_GT(20 * std::max(pairs, subtables), 21 * std::min(pairs, subtables))
            << pattern.name << ": pairs " << pairs << ", sub-tables " << subtables;
        const clock_ticks chosen = chosen_cost(bytes, *tables, tables_timed);
        EXPECT_LE(20 * chosen, 21 * std::min(pairs, subtables))
            << pattern.name << ": chosen " << chosen << ", pairs " << pairs << ", sub-tables " << subtables;
        tables->fill(0);
    }
}

// The blocks of one kind, counted through `choice` until it holds
// `layout` or has weighed `trials` trials; returns how many it weighed.
std::size_t trials_until(tally_layout layout, std::size_t trials, layout_choice& choice,
                         const std::vector<unsigned char>& block, tally_tables& tables) {
    std::size_t weighed = 0;
    while (choice.layout != layout && weighed < trials) {
        fake_reads = 0;
        tally_block(tables, choice, block, fake_clock, costed_tally);
        // A whole trial reads the clock twice for each of its four halves.
        weighed += fake_reads / 8;
    }
    return weighed;
}

const char* name_of(tally_layout layout) {
    constexpr const char* names[] = {"pairs", "sub-tables", "vector"};
    return names[static_cast<std::size_t>(layout)];
}

// A block of one span, which holds one trial at most.
std::vector<unsigned char> block_of(kind unit_kind) {
    std::mt19937 generator(3);
    std::vector<unsigned char> block(trial_span_units * unit_size);
    for (std::size_t unit = 0; unit < trial_span_units; ++unit) {
        fill_unit(block.data() + unit * unit_size, unit_kind, generator);
    }
    return block;
}

// A layout settled on a long stretch of one kind of bytes turns at the
// third trial of another kind that it loses, whichever way it goes, and a
// long history makes it no slower: between the table layouts, and between
// the vector layout and the pairs, as a 32-bit program times them.
TEST(LayoutChoice, TurnsAtTheThirdTrialThatItLoses) {
    const layout_choice vector_timed = starting(tally_layout::vector, tally_layout::pairs);
    for (const auto& [start, first, then, winner] :
         {std::tuple{tables_timed, kind::text, kind::random, tally_layout::subtables},
          std::tuple{tables_timed, kind::random, kind::text, tally_layout::pairs},
          std::tuple{vector_timed, kind::random, kind::text, tally_layout::pairs},
          std::tuple{vector_timed, kind::text, kind::random, tally_layout::vector}}) {
        const auto tables = std::make_unique<tally_tables>();
        layout_choice choice = start;
        const std::vector<unsigned char> settling = block_of(first);
        for (int blocks = 0; blocks < 64; ++blocks) {
            tally_block(*tables, choice, settling, fake_clock, costed_tally);
        }
        ASSERT_NE(choice.layout, winner);
        EXPECT_EQ(trials_until(winner, 100, choice, block_of(then), *tables), std::size_t{most_standing} + 1)
            << "trials to turn to " << name_of(winner);
    }
}

// The counts of one block: where each starts in the block, how many bytes,
// in which layout.
struct block_count {
    std::size_t offset;
    std::size_t size;
    tally_layout layout;
};
const unsigned char* counted_block = nullptr;
std::vector<block_count> block_counts;

void recorded_tally(tally_tables& tables, std::span<const unsigned char> bytes, tally_layout layout) {
    block_counts.push_back({static_cast<std::size_t>(bytes.data() - counted_block), bytes.size(), layout});
    costed_tally(tables, bytes, layout);
}

// A vote that turns the layout in a span of a block turns it for the rest
// of the block: the spans after it count in the new layout. Turns from
// the pairs to the sub-tables, each after the pairs settled on text, until
// some of them came before a block's last span.
TEST(LayoutChoice, ATurnHoldsForTheRestOfItsBlock) {
    const auto tables = std::make_unique<tally_tables>();
    layout_choice choice = tables_timed;
    const std::vector<unsigned char> settling = block_of(kind::text);
    std::mt19937 generator(7);
    std::vector<unsigned char> random(block_size);
    for (std::size_t unit = 0; unit < block_size / unit_size; ++unit) {
        fill_unit(random.data() + unit * unit_size, kind::random, generator);
    }
    counted_block = random.data();
    std::size_t spans_after_a_turn = 0;
    for (int turns = 0; turns < 16 && spans_after_a_turn == 0; ++turns) {
        for (int blocks = 0; blocks < 64; ++blocks) {
            tally_block(*tables, choice, settling, fake_clock, costed_tally);
        }
        ASSERT_EQ(choice.layout, tally_layout::pairs);
        for (int blocks = 0; blocks < 100 && choice.layout == tally_layout::pairs; ++blocks) {
            block_counts.clear();
            tally_block(*tables, choice, random, fake_clock, recorded_tally);
        }
        ASSERT_EQ(choice.layout, tally_layout::subtables);
        // The span of the last trial that timed the pairs first, the one
        // that turned it: a trial's four halves follow one another, the
        // layout in use first.
        std::size_t turned_in = 0;
        for (std::size_t call = 0; call < block_counts.size(); ++call) {
            const block_count& count = block_counts[call];
            const bool first_half =
                count.size == unit_size / 2 && (call == 0 || block_counts[call - 1].size != unit_size / 2);
            if (first_half && count.layout == tally_layout::pairs) {
                turned_in = count.offset / (trial_span_units * unit_size);
            }
        }
        // What a later span holds, in spans of whole units: not a trial's
        // warm-up unit, which is the other layout's.
        for (const block_count& count : block_counts) {
            if (count.offset / (trial_span_units * unit_size) > turned_in && count.size > unit_size) {
                ++spans_after_a_turn;
                EXPECT_EQ(count.layout, tally_layout::subtables)
                    << count.size << " bytes at " << count.offset << ", after a turn in span " << turned_in;
            }
        }
    }
    EXPECT_GT(spans_after_a_turn, 0U) << "no turn came before a block's last span";
}

// Where a scan starts, by whether the vector layout runs, by the size of
// the program's pointers and by the layout that a build forces, if any,
// whatever this processor, program and build are. A forced layout holds
// for good; a forced vector layout that does not run gives the pairs.
TEST(LayoutChoice, FirstChoiceByVectorLayoutPointerSizeAndForcedLayout) {
    constexpr auto vector = tally_layout::vector;
    constexpr auto pairs = tally_layout::pairs;
    constexpr auto subtables = tally_layout::subtables;
    constexpr std::optional<tally_layout> chosen;
    for (const auto& [vector_runs, pointer_size, forced, layout, other] :
         {std::tuple{true, std::size_t{8}, chosen, vector, vector},
          std::tuple{true, std::size_t{4}, chosen, vector, pairs},
          std::tuple{false, std::size_t{8}, chosen, pairs, subtables},
          std::tuple{false, std::size_t{4}, chosen, pairs, subtables},
          std::tuple{true, std::size_t{4}, std::optional{vector}, vector, vector},
          std::tuple{false, std::size_t{8}, std::optional{vector}, pairs, pairs},
          std::tuple{false, std::size_t{4}, std::optional{vector}, pairs, pairs},
          std::tuple{true, std::size_t{8}, std::optional{pairs}, pairs, pairs},
          std::tuple{true, std::size_t{4}, std::optional{pairs}, pairs, pairs},
          std::tuple{true, std::size_t{8}, std::optional{subtables}, subtables, subtables},
          std::tuple{false, std::size_t{4}, std::optional{subtables}, subtables, subtables}}) {
        const layout_choice choice = first_choice({}, vector_runs, pointer_size, forced);
        const std::string where = std::string(vector_runs ? "vector layout, " : "no vector layout, ") +
                                  std::to_string(pointer_size) + "-byte pointers, " +
                                  (forced ? std::string("forced to ") + name_of(*forced) : "chosen");
        EXPECT_EQ(choice.layout, layout) << where << ": starts in " << name_of(choice.layout);
        EXPECT_EQ(choice.other, other) << where << ": timed against " << name_of(choice.other);
    }
}

// A layout held for good, as first_choice holds the vector one in a 64-bit
// program and any forced one, is never timed: blocks of random bytes, each
// of which could hold a trial, read no clock, and it still holds after
// them.
TEST(LayoutChoice, ALayoutHeldForGoodIsNeverTimed) {
    for (const auto& [held, forced] : {std::pair{tally_layout::vector, std::optional<tally_layout>{}},
                                       std::pair{tally_layout::pairs, std::optional{tally_layout::pairs}},
                                       std::pair{tally_layout::subtables, std::optional{tally_layout::subtables}}}) {
        const auto tables = std::make_unique<tally_tables>();
        layout_choice choice = first_choice({}, true, 8, forced);
        const std::vector<unsigned char> random = block_of(kind::random);
        fake_reads = 0;
        for (int blocks = 0; blocks < 64; ++blocks) {
            tally_block(*tables, choice, random, fake_clock, costed_tally);
        }
        EXPECT_EQ(fake_reads, 0U) << name_of(held);
        EXPECT_EQ(choice.layout, held) << name_of(held);
    }
}

// Trials that the machine slowed, by any amount, do not turn a settled
// layout unless they are one more than it may lose in a row.
TEST(LayoutChoice, TrialsTheMachineSlowedDoNotTurnIt) {
    const std::vector<unsigned char> text = block_of(kind::text);
    for (int slowed_trials = 1; slowed_trials <= most_standing + 1; ++slowed_trials) {
        const auto tables = std::make_unique<tally_tables>();
        layout_choice choice = tables_timed;
        for (int blocks = 0; blocks < 64; ++blocks) {
            tally_block(*tables, choice, text, fake_clock, costed_tally);
        }
        ASSERT_EQ(choice.layout, tally_layout::pairs);
        // Each trial counts two halves in the layout in use.
        slowed_layout = tally_layout::pairs;
        slowed_halves = 2 * static_cast<std::size_t>(slowed_trials);
        const std::size_t weighed = trials_until(tally_layout::subtables, static_cast<std::size_t>(slowed_trials),
                                                 choice, text, *tables);
        slowed_halves = 0;
        EXPECT_EQ(weighed, static_cast<std::size_t>(slowed_trials));
        EXPECT_EQ(choice.layout, slowed_trials <= most_standing ? tally_layout::pairs : tally_layout::subtables)
            << slowed_trials << " slowed trials";
    }
}

// The clock's readings, in turn.
std::size_t clock_reads = 0;
std::vector<clock_ticks> readings;

clock_ticks scripted_clock() {
    return readings[clock_reads++ % readings.size()];
}

// Counts `bytes` block by block through the choice under the scripted
// clock, and returns the counts.

byte_counts counted_through_choice(const std::vector<unsigned char>& bytes, tally_tables& tables) {
    layout_choice choice = tables_timed;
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

// Units of one byte are timed for neither layout: blocks of them read no
// clock, and in blocks of them with two other units, which a trial takes as
// its warm-up and its first timed unit, the trials read the clock four
// times, never eight.
TEST(LayoutChoice, RunsOfOneByteAreNotTimed) {
    const auto tables = std::make_unique<tally_tables>();
    const auto reads_per_block = [&](const std::vector<unsigned char>& block) {
        std::vector<std::size_t> reads;
        layout_choice choice = tables_timed;
        for (int blocks = 0; blocks < 64; ++blocks) {
            fake_reads = 0;
            tally_block(*tables, choice, block, fake_clock, costed_tally);
            reads.push_back(fake_reads);
        }
        return reads;
    };
    const std::vector<unsigned char> runs(block_size, 0x33);
    EXPECT_TRUE(std::ranges::all_of(reads_per_block(runs), [](std::size_t reads) { return reads == 0; }));
    std::vector<unsigned char> two_others = runs;
    two_others[5 * unit_size + 100] = 0x34;
    two_others[20 * unit_size + 7] = 0x34;
    const std::vector<std::size_t> reads = reads_per_block(two_others);
    EXPECT_TRUE(std::ranges::all_of(reads, [](std::size_t each) { return each == 0 || each == 4; }));
    EXPECT_GT(std::ranges::count(reads, 4), 0) << "no block held a trial";
}

}  // namespace
