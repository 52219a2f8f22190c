#include "stats/layout_race.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>

namespace {

tally_layout other(tally_layout layout) {
    return layout == tally_layout::pairs ? tally_layout::subtables : tally_layout::pairs;
}

// The race steps: the challenger's three, then the holder's three, of which
// the first of each warms its tables and is not timed.
tally_layout layout_at(std::size_t step, tally_layout holder) {
    return step < race_steps / 2 ? other(holder) : holder;
}

constexpr std::array<std::size_t, 2> challenger_steps = {1, 2};
constexpr std::array<std::size_t, 2> holder_steps = {4, 5};

// Readings a step apart beyond this are a clock that jumped; with it the
// products below stay far inside 64 bits.
constexpr clock_ticks longest_step = clock_ticks{1} << 40;

void start_race(layout_race& race) {
    race.racing = true;
    race.race_due = false;
    race.race_step = 0;
    race.holder = race.layout;
    race.layout = layout_at(0, race.holder);
    race.units_left = race_step_units;
    race.step_ticks = {};
    race.step_units = {};
}

// The stretch ends: the holder counts on to the end of the block, and the
// race starts with the next.
void make_race_due(layout_race& race, bool bytes_changed) {
    race.race_due = true;
    race.bytes_changed = bytes_changed;
    race.units_left = stretch_units;
}

// Whether step `first` ran at 1/16 fewer ticks per unit than step `second`,
// or more: a change of layout costs the time to bring the new layout's
// tables into the cache, which a near tie would not win back.
bool clearly_faster(const layout_race& race, std::size_t first, std::size_t second) {
    return 17 * race.step_ticks[first] * static_cast<clock_ticks>(race.step_units[second]) <
           16 * race.step_ticks[second] * static_cast<clock_ticks>(race.step_units[first]);
}

// The challenger wins only by being clearly faster than the holder in both
// pairs of timed steps; the holder keeps a near tie, and so a clock that
// stood still.
void end_race(layout_race& race) {
    const bool challenger_wins = clearly_faster(race, challenger_steps[0], holder_steps[0]) &&
                                 clearly_faster(race, challenger_steps[1], holder_steps[1]);
    const auto& winner_steps = challenger_wins ? challenger_steps : holder_steps;
    race.layout = challenger_wins ? other(race.holder) : race.holder;
    race.pace_ticks = race.step_ticks[winner_steps[0]] + race.step_ticks[winner_steps[1]];
    race.pace_units = race.step_units[winner_steps[0]] + race.step_units[winner_steps[1]];
    race.racing = false;
    race.off_pace = 0;
    race.off_spread = 0;
    race.race_spread = race.spread;
    race.stretch = challenger_wins || race.bytes_changed || race.stretch == 0
                       ? stretch_units
                       : std::min(2 * race.stretch, longest_stretch_units);
    race.units_left = race.stretch;
}

// Whether a step of the stretch ran at more than 3/2 or less than 2/3 of the
// winner's pace in the race. Short steps are too noisy to tell, and a race
// that the clock could not time gives no pace.
bool off_pace(const layout_race& race, std::size_t units, clock_ticks elapsed) {
    if (units < race_step_units || race.pace_ticks == 0) {
        return false;
    }
    const clock_ticks step = elapsed * static_cast<clock_ticks>(race.pace_units);
    const clock_ticks expected = race.pace_ticks * static_cast<clock_ticks>(units);
    return 2 * step > 3 * expected || 3 * step < 2 * expected;
}

}  // namespace

clock_ticks steady_ticks() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

void begin_block(layout_race& race, int spread) {
    race.spread = spread;
    if (race.race_due) {
        start_race(race);
        return;
    }
    if (race.racing) {
        return;
    }
    race.off_spread = std::abs(spread - race.race_spread) > spread_change ? race.off_spread + 1 : 0;
    if (race.off_spread == changed_in_a_row) {
        race.bytes_changed = true;
        start_race(race);
    }
}

tally_step next_step(const layout_race& race) {
    return {race.layout, race.units_left};
}

void finish_step(layout_race& race, std::size_t units, clock_ticks elapsed) {
    elapsed = std::clamp(elapsed, clock_ticks{0}, longest_step);
    units = std::min(units, race.units_left);
    race.units_left -= units;
    if (race.race_due) {
        race.units_left = stretch_units;
        return;
    }
    if (!race.racing) {
        race.off_pace = off_pace(race, units, elapsed) ? race.off_pace + 1 : 0;
        if (race.off_pace == changed_in_a_row || race.units_left == 0) {
            make_race_due(race, race.off_pace == changed_in_a_row);
        }
        return;
    }
    race.step_ticks[race.race_step] += elapsed;
    race.step_units[race.race_step] += units;
    if (race.units_left > 0) {
        return;
    }
    if (++race.race_step == race_steps) {
        end_race(race);
        race.bytes_changed = false;
    } else {
        race.layout = layout_at(race.race_step, race.holder);
        race.units_left = race_step_units;
    }
}

int spread_of(std::span<const unsigned char> bytes) {
    std::array<std::uint64_t, 4> seen{};
    const std::size_t stride = std::max<std::size_t>(1, bytes.size() / spread_samples);
    for (std::size_t at = 0; at < bytes.size() && at < stride * spread_samples; at += stride) {
        seen[bytes[at] >> 6U] |= std::uint64_t{1} << (bytes[at] & 63U);
    }
    return std::popcount(seen[0]) + std::popcount(seen[1]) + std::popcount(seen[2]) + std::popcount(seen[3]);
}

void tally_fastest(tally_tables& tables, layout_race& race, std::span<const unsigned char> units,
                   tick_clock clock) {
    begin_block(race, spread_of(units));
    clock_ticks start = clock();
    while (!units.empty()) {
        const tally_step step = next_step(race);
        const std::size_t length = std::min(step.units * unit_size, units.size());
        tally(tables, units.first(length), step.layout);
        units = units.subspan(length);
        const clock_ticks end = clock();
        // Wrapped, not overflowed, whatever the clock reads.
        const auto elapsed =
            static_cast<clock_ticks>(static_cast<std::uint64_t>(end) - static_cast<std::uint64_t>(start));
        finish_step(race, length / unit_size, elapsed);
        start = end;
    }
}
