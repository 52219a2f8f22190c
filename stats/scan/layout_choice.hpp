// Chooses the faster tally layout, block by block, on the processor that
// runs the tool and on the bytes it reads, by timing both on the input.
//
// The trial: half the blocks, drawn at random, hold one, at a place drawn
// anew. Its first unit that is not a run of one byte is counted untimed in
// the other layout, so that the other layout's table is back in the cache;
// the next two are counted and timed in halves: the outer two halves in
// the layout in use, the inner two in the other. Bytes that change from
// one unit to the next or drift across the two weigh on both alike, and
// the layout that loses the trial counts two units in 64. The places are
// random, so that no period of the input, of units, blocks or powers of
// two, lines up with them. Runs of one byte are counted by neither layout
// and timed for neither.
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

// The warm-up unit and the two timed ones.
inline constexpr std::size_t trial_units = 3;
// Each trial weighs 1/8 in the lean: a real change of the bytes' kind turns
// the choice within about three trials, six blocks (768 KiB), while bytes
// whose kind changes every other block, or one trial that the machine
// slowed, cannot turn it; nor can a trial count for more than a ratio of 2.
inline constexpr clock_ticks lean_weight = 8;

struct layout_choice {
    tally_layout layout = tally_layout::pairs;
    clock_ticks lean = 0;
    // Which blocks hold a trial, and where it starts. A scan seeds it from
    // the clock, so that no input can be made to meet a known sequence.
    std::minstd_rand trial_places;
};

// Counts `block` into `tables`, unit by unit in the layout that `choice`
// holds but for the trial, and then chooses the layout of the next block.
void tally_block(tally_tables& tables, layout_choice& choice, std::span<const unsigned char> block,
                 tick_clock clock = steady_ticks, tally_function count = tally);
