// Chooses the faster tally layout on the processor that runs the tool and on
// the bytes it reads, by timing both on the input itself: a race of a few
// units in each layout, then a stretch in the winner, timed as it goes, and
// a new race when the stretch ends or when the winner's time per unit, or
// the spread of the bytes, moves so far that the kind of data seems to have
// changed. Both layouts count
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
// of timed steps (its first against the holder's first, its second against
// the holder's second), so that neither one step slowed by the machine nor
// a near tie that would not pay for the change decide. A race starts with a
// block and fits in one of 32 units, so that no read of the input, which
// pushes the tables out of the cache, falls inside it; and the steps it
// compares lie 12 units apart, so that bytes which change every unit, two,
// three, four or six units meet both layouts alike.
inline constexpr std::size_t race_step_units = 4;
inline constexpr std::size_t race_steps = 6;
// The winner then counts a stretch of units before the next race, which
// waits for the next block: this many units after the first race, after
// one that hands over and after one that a change of the bytes started, so
// that a race costs at most 3 steps in the slower layout, about 1 % of the
// stretch; after a race that the holder keeps, twice the stretch before
// it, up to `longest_stretch_units`.
inline constexpr std::size_t stretch_units = 1024;
inline constexpr std::size_t longest_stretch_units = 8 * stretch_units;
// A stretch also ends when the bytes seem no longer like those the winner
// won on: after `changed_in_a_row` steps in a row whose pace per unit is
// over 3/2 or under 2/3 of the winner's in the race, or as many blocks in a
// row whose spread (distinct values among `spread_samples` bytes taken
// evenly across the block) differs from the spread of the block the race
// ended in by more than `spread_change`. The spread sees what a pace cannot:
// the sub-tables count text as fast as random bytes.
inline constexpr int changed_in_a_row = 2;
inline constexpr std::size_t spread_samples = 64;
inline constexpr int spread_change = spread_samples / 4;

// Where the scan stands: racing (at `race_step`), in a stretch, or waiting
// for the next block to race. A scan starts by waiting, in pairs.
struct layout_race {
    // The layout the next units are counted in.
    tally_layout layout = tally_layout::pairs;
    // The layout in use before the race, which the challenger meets.
    tally_layout holder = tally_layout::pairs;
    bool racing = false;
    bool race_due = true;
    // Whether a change of the bytes made the race due, or started it.
    bool bytes_changed = false;
    std::size_t race_step = 0;
    // Units left in the current race step or stretch.
    std::size_t units_left = stretch_units;
    // The ticks and units of each step of this race.
    std::array<clock_ticks, race_steps> step_ticks{};
    std::array<std::size_t, race_steps> step_units{};
    // The winner's ticks over its units in the last race: its expected pace.
    clock_ticks pace_ticks = 0;
    std::size_t pace_units = 0;
    // The spread of the block the race ended in, and of the current block.
    int race_spread = 0;
    int spread = 0;
    // Steps in a row of this stretch off the pace, and blocks off the spread.
    int off_pace = 0;
    int off_spread = 0;
    // The length of the last stretch after a race (0 before the first).
    std::size_t stretch = 0;
};

// A block begins, whose bytes have this spread: a race that is due starts.
void begin_block(layout_race& race, int spread);

// The layout for the next units, and how many units at most before the
// race must hear how long they took.
struct tally_step {
    tally_layout layout;
    std::size_t units;
};
tally_step next_step(const layout_race& race);

// Records that `units` units, at most the step's, took `elapsed` ticks.
void finish_step(layout_race& race, std::size_t units, clock_ticks elapsed);

// Distinct values among `spread_samples` bytes taken evenly across `bytes`.
int spread_of(std::span<const unsigned char> bytes);

// Tallies `units`, a block of whole units, step by step in the layouts that
// `race` gives, timed by `clock`.
void tally_fastest(tally_tables& tables, layout_race& race, std::span<const unsigned char> units,
                   tick_clock clock = steady_ticks);
