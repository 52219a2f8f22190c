// Chooses the faster tally layout, block by block, on the processor that
// runs the tool and on the bytes it reads, by timing both on the input.
//
// The trial: in each block, two units that are not runs of one byte, the
// first two from a place drawn anew for every block, are counted and timed
// in halves: the outer two halves in the layout in use, the inner two in
// the other. Each layout thus meets the cache once as the other left it,
// bytes that change from one unit to the next or drift across the two
// weigh on both alike, and the layout that loses the trial counts only a
// unit in 32. The place follows a sequence without a short period, so that
// no period of the input, of units, blocks or powers of two, lines up with
// it. Runs of one byte are counted by neither layout and timed for neither.
//
// The lean: how many ticks faster the pairs were than the sub-tables over
// a trial's halves, averaged over the recent trials. It decides the layout
// of the next block. No sample of the bytes is taken: the time is all it
// goes by. Both layouts count exactly, so a clock that jumps, stands still
// or runs backwards can make the scan slower, never wrong.
#pragma once

#include <cstdint>
#include <random>
#include <span>

#include "stats/scan/tally.hpp"

// A reading of a clock that counts up, in any unit; only differences of
// readings are compared.
using clock_ticks = std::int64_t;
using tick_clock = clock_ticks (*)();

// std::chrono::steady_clock's reading.
clock_ticks steady_ticks();

// Counts bytes in a layout: `tally`, or a test's stand-in that also moves a
// fake clock.
using tally_function = void (*)(tally_tables&, std::span<const unsigned char>, tally_layout);

inline constexpr std::size_t trial_units = 2;
// Each trial weighs 1/8 in the lean: a real change of the bytes' kind turns
// the choice within about six blocks (768 KiB), while bytes whose kind
// changes every other block, or one trial that the machine slowed, cannot
// turn it; nor can a trial count for more than a ratio of 2.
inline constexpr clock_ticks lean_weight = 8;

struct layout_choice {
    tally_layout layout = tally_layout::pairs;
    clock_ticks lean = 0;
    // Where each block's trial starts.
    std::minstd_rand trial_places;
};

// Counts `block` into `tables`, unit by unit in the layout that `choice`
// holds but for the trial, and then chooses the layout of the next block.
void tally_block(tally_tables& tables, layout_choice& choice, std::span<const unsigned char> block,
                 tick_clock clock = steady_ticks, tally_function count = tally);
