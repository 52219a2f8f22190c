#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "stats/layout_race.hpp"

namespace {

// What a unit costs in each layout, in ticks, and the spread of each block:
// the bytes and the processor as a fake clock sees them.
struct unit_costs {
    clock_ticks pairs;
    clock_ticks subtables;
    int spread = 20;
};

clock_ticks cost_of(tally_layout layout, const unit_costs& costs) {
    return layout == tally_layout::pairs ? costs.pairs : costs.subtables;
}

// The scan's blocks: 128 KiB, 32 units.
constexpr std::size_t block_units = 32;

// Runs the race over `blocks` blocks, each in steps as the race gives them,
// and returns the layout of each unit.
std::vector<tally_layout> run(layout_race& race, std::size_t blocks, const unit_costs& costs) {
    std::vector<tally_layout> used;
    for (std::size_t block = 0; block < blocks; ++block) {
        begin_block(race, costs.spread);
        for (std::size_t done = 0; done < block_units;) {
            const tally_step step = next_step(race);
            const std::size_t length = std::min(step.units, block_units - done);
            used.insert(used.end(), length, step.layout);
            finish_step(race, length, static_cast<clock_ticks>(length) * cost_of(step.layout, costs));
            done += length;
        }
    }
    return used;
}

// Runs blocks until the stretch has ended and a race waits for the next.
void run_stretch(layout_race& race, const unit_costs& costs) {
    for (std::size_t block = 0; block < 2 * longest_stretch_units / block_units && !race.race_due; ++block) {
        run(race, 1, costs);
    }
    ASSERT_TRUE(race.race_due);
}

constexpr std::size_t race_units = race_steps * race_step_units;

TEST(LayoutRace, TheFasterLayoutWinsAndHoldsTheStretch) {
    struct race_case {
        std::string name;
        unit_costs costs;
        tally_layout winner;
    };
    const std::vector<race_case> cases = {
        {"sub-tables slower", {10, 13}, tally_layout::pairs},
        {"pairs slower", {14, 10}, tally_layout::subtables},
        {"pairs far slower", {1000, 1}, tally_layout::subtables},
        {"a tie keeps the layout in use", {10, 10}, tally_layout::pairs},
        {"a near tie keeps it too", {32, 31}, tally_layout::pairs},
    };
    for (const auto& [name, costs, winner] : cases) {
        layout_race race;
        const std::vector<tally_layout> used = run(race, 2, costs);
        EXPECT_TRUE(std::all_of(used.begin() + race_units, used.end(),
                                [winner = winner](tally_layout layout) { return layout == winner; }))
            << name;
        run_stretch(race, costs);
        EXPECT_EQ(race.layout, winner) << name << ": the winner counts to the end of the block";
        run(race, 1, costs);
        EXPECT_FALSE(race.racing) << name << ": the next race fits in the next block";
    }
}

// Every race gives both layouts the same steps, the challenger's first, and
// starts with a block.
TEST(LayoutRace, RacesTimeBothLayoutsAlike) {
    layout_race race;
    const std::vector<tally_layout> used = run(race, 1, {10, 20});
    const auto holder_steps = used.begin() + race_units / 2;
    EXPECT_EQ(std::count(used.begin(), holder_steps, tally_layout::subtables), race_units / 2);
    EXPECT_EQ(std::count(holder_steps, holder_steps + race_units / 2, tally_layout::pairs), race_units / 2);
    EXPECT_EQ(race.layout, tally_layout::pairs);
    EXPECT_FALSE(race.racing);
}

TEST(LayoutRace, AChangeOfDataBringsANewRace) {
    struct change_case {
        std::string name;
        unit_costs before;
        unit_costs after;
        tally_layout winner_after;
    };
    const std::vector<change_case> cases = {
        {"text, then random bytes: the pairs' pace", {10, 15}, {30, 15}, tally_layout::subtables},
        {"random bytes, then text: the spread", {30, 15, 56}, {3, 15, 14}, tally_layout::pairs},
        {"text, then zeros: the pace", {10, 15}, {2, 2, 1}, tally_layout::pairs},
    };
    for (const auto& [name, before, after, winner_after] : cases) {
        layout_race race;
        run(race, 3, before);
        ASSERT_FALSE(race.racing || race.race_due) << name;
        run(race, 1, after);
        EXPECT_FALSE(race.racing || race.race_due) << name << ": one block unlike the others may be the machine";
        run(race, 2, after);
        EXPECT_EQ(race.layout, winner_after) << name << ": two blocks in a row bring a race";
        EXPECT_EQ(race.stretch, stretch_units) << name << ": the stretch after it is the first length";
    }
    // A pace that moves by less than half, and a spread by less than a
    // quarter of the samples, keep the stretch, and so does one block off
    // between others on; bytes that leave both as they were wait for the
    // stretch's end.
    layout_race race;
    run(race, 2, {10, 15, 20});
    run(race, 8, {14, 15, 30});
    run(race, 1, {30, 15, 60});
    run(race, 1, {10, 15, 20});
    EXPECT_FALSE(race.racing || race.race_due);
    run_stretch(race, {14, 5, 20});
    run(race, 1, {14, 5, 20});
    EXPECT_EQ(race.layout, tally_layout::subtables);
}

// The challenger must beat the holder clearly in both pairs of timed steps.
TEST(LayoutRace, OneSlowStepOrANearTieDoesNotHandOver) {
    struct step_case {
        std::string name;
        std::array<clock_ticks, race_steps> step_ticks;
        tally_layout winner;
    };
    // Steps: three in the challenger (sub-tables), three in pairs, the first
    // of each untimed.
    const std::vector<step_case> cases = {
        {"challenger faster in both pairs", {0, 50, 50, 0, 60, 60}, tally_layout::subtables},
        {"the first holder step slowed", {0, 90, 90, 0, 600, 60}, tally_layout::pairs},
        {"the second holder step slowed", {0, 90, 90, 0, 60, 600}, tally_layout::pairs},
        {"the challenger faster by less than 1/16", {0, 57, 57, 0, 60, 60}, tally_layout::pairs},
        {"the challenger faster by just over 1/16", {0, 56, 56, 0, 60, 60}, tally_layout::subtables},
        {"slow warming steps count for nothing", {9000, 50, 50, 9000, 60, 60}, tally_layout::subtables},
    };
    for (const auto& [name, step_ticks, winner] : cases) {
        layout_race race;
        begin_block(race, 20);
        for (const clock_ticks ticks : step_ticks) {
            ASSERT_TRUE(race.racing) << name;
            finish_step(race, race_step_units, ticks);
        }
        EXPECT_EQ(race.layout, winner) << name;
    }
}

// Each race that the holder keeps doubles the stretch after it, up to a
// limit; a race that hands over starts again from the first length.
TEST(LayoutRace, StretchesGrowWhileTheHolderWins) {
    layout_race race;
    std::vector<std::size_t> stretches;
    for (int round = 0; round < 5; ++round) {
        run(race, 1, {10, 15});
        stretches.push_back(race.stretch);
        run_stretch(race, {10, 15});
    }
    EXPECT_EQ(stretches, (std::vector<std::size_t>{stretch_units, 2 * stretch_units, 4 * stretch_units,
                                                   longest_stretch_units, longest_stretch_units}));
    run(race, 1, {10, 5});
    EXPECT_EQ(race.layout, tally_layout::subtables);
    EXPECT_EQ(race.stretch, stretch_units);
}

// A clock that stands still, runs backwards or jumps changes only which
// layout counts: the race goes on, and every unit is counted once.
TEST(LayoutRace, AClockThatMisbehavesIsSurvived) {
    const std::vector<std::pair<std::string, clock_ticks>> costs = {
        {"standing still", 0},
        {"running backwards", -5},
        {"jumping forwards", std::numeric_limits<clock_ticks>::max() / 64},
        {"jumping backwards", std::numeric_limits<clock_ticks>::min() / 64},
    };
    for (const auto& [name, cost] : costs) {
        layout_race race;
        const std::size_t blocks = 3 * stretch_units / block_units;
        const std::vector<tally_layout> used = run(race, blocks, {cost, cost});
        EXPECT_EQ(used.size(), blocks * block_units) << name;
        EXPECT_EQ(race.layout, tally_layout::pairs) << name << ": no layout seems faster";
    }
}

// Clocks for tally_fastest: each reading from a generator of readings.
std::vector<clock_ticks> clock_readings;
std::size_t next_reading = 0;

clock_ticks fake_clock() {
    return clock_readings[next_reading++ % clock_readings.size()];
}

TEST(LayoutRace, TallyFastestCountsExactlyWhateverTheClockReads) {
    std::mt19937_64 generator(7);
    const std::vector<std::pair<std::string, std::vector<clock_ticks>>> clocks = {
        {"standing still", {42}},
        {"running backwards", {30, 20, 10, 0, -10}},
        {"jumping both ways",
         {std::numeric_limits<clock_ticks>::min(), std::numeric_limits<clock_ticks>::max(), 0, -1, 1}},
        {"random readings", {static_cast<clock_ticks>(generator()), static_cast<clock_ticks>(generator()),
                             static_cast<clock_ticks>(generator())}},
    };
    // Units of random bytes, text and runs in turn, over three stretches.
    const std::size_t units = 7 * stretch_units + 5;
    std::vector<unsigned char> bytes(units * unit_size);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const std::size_t kind = at / unit_size % 3;
        const auto text = static_cast<unsigned char>("entropy "[at % 8]);
        bytes[at] = kind == 0 ? static_cast<unsigned char>(generator()) : kind == 1 ? text : 0x5a;
    }
    byte_counts expected{};
    for (const unsigned char byte : bytes) {
        ++expected[byte];
    }
    const auto tables = std::make_unique<tally_tables>();
    for (const auto& [name, readings] : clocks) {
        clock_readings = readings;
        next_reading = 0;
        layout_race race;
        constexpr std::size_t block = block_units * unit_size;
        for (std::size_t at = 0; at < bytes.size(); at += block) {
            tally_fastest(*tables, race, std::span(bytes).subspan(at, std::min(block, bytes.size() - at)), fake_clock);
        }
        byte_counts counts{};
        add_tallies(counts, *tables);
        EXPECT_EQ(counts, expected) << name;
    }
}

}  // namespace
