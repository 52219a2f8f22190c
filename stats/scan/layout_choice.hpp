// The choice of the layout that counts each block of the scan, by timing
// two layouts against each other on the input itself (layout_choice.cpp
// tells how).
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <span>

#include "stats/scan/tally.hpp"

// The scan reads and counts its stream in blocks of this many bytes,
// 256 KiB. Each block costs the vector count a first piece binned alone, a
// last one counted alone, and its bins, which the system's copy of the
// block pushes out of the nearest cache: twice cat's 128 KiB measured
// faster (bench/README.md), and block and bins still fit in a core's
// second-level cache of 512 KiB.
inline constexpr std::size_t block_size = 64 * unit_size;

// A reading of a clock that counts up, in any unit; only differences of
// readings are compared.
using clock_ticks = std::int64_t;
using tick_clock = clock_ticks (*)();

// std::chrono::steady_clock's reading.
clock_ticks steady_ticks();

// Counts bytes in a layout: `tally`, or a test's stand-in that also moves a
// fake clock.
using tally_function = void (*)(tally_tables&, std::span<const unsigned char>, tally_layout);

// The units of a block that may hold a trial, 128 KiB: half of such spans
// do, which keeps the trials' share of the bytes whatever the block's size.
inline constexpr std::size_t trial_span_units = 32;
// The warm-up unit and the two timed ones.
inline constexpr std::size_t trial_units = 3;
// Near ties, within 1 in this many ticks, cost little either way: no vote.
inline constexpr clock_ticks vote_margin = 8;
// The most trials a layout may lose in a row and hold; the next one turns it.
inline constexpr int most_standing = 2;

// No layout is right by default: a choice comes from first_choice, or names
// both of its layouts.
struct layout_choice {  // NOLINT(cppcoreguidelines-pro-type-member-init)
    // The layout in use, and the one that trials time against it; where the
    // two are the same, the layout holds for good.
    tally_layout layout;
    tally_layout other;
    // The trials it may still lose and hold: one more for each it wins.
    int standing = 0;
    // Which blocks hold a trial, and where it starts. A scan seeds it from
    // the clock, so that no input can be made to meet a known sequence.
    std::minstd_rand trial_places;
};

// The layout that this build counts in for good, configured to measure the
// cost of choosing (ENTROPY_LAYOUT); none in an ordinary build.
std::optional<tally_layout> configured_layout();

// The choice a scan starts with, its trial places drawn from
// `trial_places`, for a processor where the vector layout runs or not, a
// program of `pointer_size`-byte pointers, and a layout `forced` or none.
// A forced layout holds for good, but a vector layout where it does not run,
// for which the pairs hold. A scan passes this processor, this program and
// configured_layout(); a test any of them.
layout_choice first_choice(std::minstd_rand trial_places, bool vector_runs, std::size_t pointer_size,
                           std::optional<tally_layout> forced);

// Counts `block` into `tables`, unit by unit in the layout that `choice`
// holds but for a trial of the other, and after each trial chooses the
// layout of what follows. Exact whatever `clock` reads.
void tally_block(tally_tables& tables, layout_choice& choice, std::span<const unsigned char> block,
                 tick_clock clock = steady_ticks, tally_function count = tally);
