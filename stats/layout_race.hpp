// Chooses the faster tally layout on the processor that runs the tool and on
// the bytes it reads, by timing both on the input itself: a race of a few
// units in each layout, then a stretch in the winner, timed as it goes, and
// a new race when the stretch ends or when the winner's time per unit moves
// so far that the kind of data seems to have changed. Both layouts count
// exactly, so the choice changes only the time: a clock that jumps, stands
// still or runs backwards can make the scan slower, never wrong.
#pragma once

#include <array>
#include <cstdint>

#include "stats/tally.hpp"

// A reading of a clock that counts up, in any unit; the race only compares
// differences of readings.
using clock_ticks = std::int64_t;
using tick_clock = clock_ticks (*)();

// std::chrono::steady_clock's reading.
clock_ticks steady_ticks();

// A race is six steps of this many units: three in the challenger, then
// three in the layout in use (the holder). The first of each three is not
// timed: it brings the layout's tables back into the cache, so that each
// layout is timed as a stretch would run it, not on a cold cache. The
// challenger takes over only if it is faster by 1/16 or more in both pairs
// of timed steps, so that neither one step slowed by the machine nor a near
// tie that would not pay for the change decide. Six units share bytes that
// alternate every unit, every two or every three units evenly between the
// two layouts.
inline constexpr std::size_t race_step_units = 6;
inline constexpr std::size_t race_steps = 6;
// The winner then counts a stretch of units before the next race: this
// many after the first race, after one that hands over and after one that a
// change of pace started, so that a race costs at most 3 steps in the slower
// layout, under 2 % of the stretch; after a race that the holder keeps,
// twice the stretch before it, up to `longest_stretch_units`.
inline constexpr std::size_t stretch_units = 1024;
inline constexpr std::size_t longest_stretch_units = 8 * stretch_units;
// A stretch ends early, in a new race, after this many steps in a row whose
// pace per unit is over 3/2 or under 2/3 of the winner's in the race: the
// bytes seem no longer like those it won on.
inline constexpr int off_pace_steps = 2;

// Where the scan stands: racing (at `race_step`) or in a stretch. A scan
// starts with a short stretch in pairs, untimed, and then the first race.
struct layout_race {
    // The layout the next units are counted in.
    tally_layout layout = tally_layout::pairs;
    // The layout in use before the race, which the challenger meets.
    tally_layout holder = tally_layout::pairs;
    bool racing = false;
    std::size_t race_step = 0;
    // Units left in the current race step or stretch.
    std::size_t units_left = race_step_units;
    // The ticks and units of each step of this race.
    std::array<clock_ticks, race_steps> step_ticks{};
    std::array<std::size_t, race_steps> step_units{};
    // The winner's ticks over its units in the last race: its expected pace.
    clock_ticks pace_ticks = 0;
    std::size_t pace_units = 0;
    // Steps in a row of this stretch off that pace.
    int off_pace = 0;
    // The length of the last stretch after a race (0 before the first), and
    // whether a change of pace started this race.
    std::size_t stretch = 0;
    bool pace_changed = false;
};

// The layout for the next units, and how many units at most before the
// race must hear how long they took.
struct tally_step {
    tally_layout layout;
    std::size_t units;
};
tally_step next_step(const layout_race& race);

// Records that `units` units, at most the step's, took `elapsed` ticks.
void finish_step(layout_race& race, std::size_t units, clock_ticks elapsed);

// Tallies `units`, a whole number of units, step by step in the layouts that
// `race` gives, timed by `clock`.
void tally_fastest(tally_tables& tables, layout_race& race, std::span<const unsigned char> units,
                   tick_clock clock = steady_ticks);
