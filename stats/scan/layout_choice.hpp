// Chooses the layout that counts each block, of two that are timed against
// each other on the input, since the faster depends on the processor and
// on the bytes: the pairs and the sub-tables; where the processor runs the
// vector layout, in a 32-bit program, the vector layout and the pairs. In a
// 64-bit program the vector layout outruns both table layouts on every kind
// of bytes: it holds for good, and nothing is timed.
//
// The trial: half the blocks, drawn at random, hold one, at a place drawn
// anew. Its first unit that is not a run of one byte is counted untimed in
// the other layout, so that the other layout's table is back in the cache;
// the next two are counted and timed in halves: the outer two halves in
// the layout in use, the inner two in the other. Bytes that change from
// one unit to the next or drift across the two weigh on both alike, and
// the layout that loses the trial counts two units in 64. The places are
// random, so that no period of the input, of units, blocks or powers of
// two, lines up with them. Units that are runs of one byte are counted by
// neither layout and timed for neither.
//
// The vote: each trial is one vote for the layout that was faster over its
// halves, however much faster, and none on a near tie. A layout that has
// won its last two votes gives way only after losing three in a row, so
// that neither one nor two trials that the machine slowed, nor jumps of the
// clock, can turn it, while a change of the bytes' kind turns it at its
// third trial. No sample of the bytes is taken: the time is all it
// goes by. Every layout counts exactly, so a clock that jumps, stands still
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
// Near ties, within 1 in this many ticks, cost little either way: no vote.
inline constexpr clock_ticks vote_margin = 8;
// The most trials a layout may lose in a row and hold; the next one turns it.
inline constexpr int most_standing = 2;

struct layout_choice {
    // The layout in use, and the one that trials time against it; where the
    // two are the same, the layout holds for good.
    tally_layout layout = tally_layout::pairs;
    tally_layout other = tally_layout::subtables;
    // The trials it may still lose and hold: one more for each it wins.
    int standing = 0;
    // Which blocks hold a trial, and where it starts. A scan seeds it from
    // the clock, so that no input can be made to meet a known sequence.
    std::minstd_rand trial_places;
};

// The choice a scan starts with, its trial places drawn from
// `trial_places`: where the vector layout runs, that layout, held for good
// in a program of 8-byte pointers and timed against the pairs in one of
// 4-byte pointers; elsewhere the pairs, timed against the sub-tables. A
// scan takes this processor and this program; a test any of them.
layout_choice first_choice(std::minstd_rand trial_places, bool vector_runs = vector_layout_runs(),
                           std::size_t pointer_size = sizeof(void*));

// Counts `block` into `tables`, unit by unit in the layout that `choice`
// holds but for the trial, and then chooses the layout of the next block.
void tally_block(tally_tables& tables, layout_choice& choice, std::span<const unsigned char> block,
                 tick_clock clock = steady_ticks, tally_function count = tally);
