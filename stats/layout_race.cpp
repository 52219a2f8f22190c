#include "stats/layout_race.hpp"

#include <algorithm>
#include <chrono>

namespace {

tally_layout other(tally_layout layout) {
    return layout == tally_layout::pairs ? tally_layout::subtables : tally_layout::pairs;
}

std::size_t index_of(tally_layout layout) {
    return layout == tally_layout::pairs ? 0 : 1;
}

// Which layout runs at each race step: the challenger to warm it, then
// holder, challenger, challenger, holder.
tally_layout layout_at(std::size_t step, tally_layout holder) {
    return step == 1 || step == race_steps - 1 ? holder : other(holder);
}

// Readings a step apart beyond this are a clock that jumped; with it the
// products below stay far inside 64 bits.
constexpr clock_ticks longest_step = clock_ticks{1} << 40;

void start_race(layout_race& race) {
    race.racing = true;
    race.race_step = 0;
    race.holder = race.layout;
    race.layout = layout_at(0, race.holder);
    race.units_left = race_step_units;
    race.race_ticks = {};
    race.race_units = {};
}

// The layout with fewer ticks per unit wins; the holder keeps a tie, and so
// a clock that stood still.
void end_race(layout_race& race) {
    const std::size_t holder = index_of(race.holder);
    const std::size_t challenger = 1 - holder;
    const bool challenger_faster = race.race_ticks[challenger] * static_cast<clock_ticks>(race.race_units[holder]) <
                                   race.race_ticks[holder] * static_cast<clock_ticks>(race.race_units[challenger]);
    const std::size_t winner = challenger_faster ? challenger : holder;
    race.layout = challenger_faster ? other(race.holder) : race.holder;
    race.pace_ticks = race.race_ticks[winner];
    race.pace_units = race.race_units[winner];
    race.racing = false;
    race.units_left = stretch_units;
}

// Whether a step of the stretch ran at more than 3/2 or less than 2/3 of the
// winner's pace in the race: the bytes are no longer like those it won on.
// Short steps are too noisy to tell, and a race that the clock could not
// time gives no pace.
bool pace_changed(const layout_race& race, std::size_t units, clock_ticks elapsed) {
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

tally_step next_step(const layout_race& race) {
    return {race.layout, race.units_left};
}

void finish_step(layout_race& race, std::size_t units, clock_ticks elapsed) {
    elapsed = std::clamp(elapsed, clock_ticks{0}, longest_step);
    units = std::min(units, race.units_left);
    race.units_left -= units;
    if (!race.racing) {
        if (race.units_left == 0 || pace_changed(race, units, elapsed)) {
            start_race(race);
        }
        return;
    }
    if (race.race_step > 0) {
        race.race_ticks[index_of(race.layout)] += elapsed;
        race.race_units[index_of(race.layout)] += units;
    }
    if (race.units_left > 0) {
        return;
    }
    if (++race.race_step == race_steps) {
        end_race(race);
    } else {
        race.layout = layout_at(race.race_step, race.holder);
        race.units_left = race_step_units;
    }
}

void tally_fastest(tally_tables& tables, layout_race& race, std::span<const unsigned char> units,
                   tick_clock clock) {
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
