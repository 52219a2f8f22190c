// Chooses the layout that counts each block by timing two layouts against
// each other on the input, since the faster depends on the processor and
// on the bytes (first_choice says which two).
//
// The trial: half the spans of a block (trial_span_units), drawn at
// random, hold one, at a place drawn anew. Its first unit that is not a run
// of one byte is counted untimed in the other layout, so that the other
// layout's table is back in the cache; the next two are counted and timed
// in halves: the outer two halves in the layout in use, the inner two in
// the other. Bytes that change from one unit to the next or drift across
// the two weigh on both alike, and the layout that loses the trial counts
// two units in 64. The places are random, so that no period of the input,
// of units, spans or powers of two, lines up with them. Units that are runs
// of one byte are counted by neither layout and timed for neither.
//
// The vote: each trial is one vote for the layout that was faster over its
// halves, however much faster, and none on a near tie. A layout that has
// won its last two votes gives way only after losing three in a row, so
// that neither one nor two trials that the machine slowed, nor jumps of the
// clock, can turn it, while a change of the bytes' kind turns it at its
// third trial. No sample of the bytes is taken: the time is all it
// goes by. Every layout counts exactly, so a clock that jumps, stands still
// or runs backwards can make the scan slower, never wrong.
#include "stats/scan/layout_choice.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <utility>

#include "stats/scan/tally.hpp"

namespace {

// Readings further apart are a clock that jumped; the sums cannot overflow.
constexpr clock_ticks longest_unit = clock_ticks{1} << 40;

clock_ticks ticks_between(clock_ticks start, clock_ticks end) {
    // Wrapped, not overflowed, whatever the clock reads.
    const auto elapsed = static_cast<clock_ticks>(static_cast<std::uint64_t>(end) - static_cast<std::uint64_t>(start));
    return std::clamp(elapsed, clock_ticks{0}, longest_unit);
}

// The ticks of the two timed units' halves, in the order counted: the
// layout in use, the other, the other, the layout in use.
using trial_halves = std::array<clock_ticks, 4>;

// One vote, for the layout whose two halves took fewer ticks, but on a
// near tie.
void weigh_trial(layout_choice& choice, const trial_halves& ticks) {
    const clock_ticks held = ticks[0] + ticks[3];
    const clock_ticks tried = ticks[1] + ticks[2];
    const clock_ticks slower = std::max(held, tried);
    if (slower - std::min(held, tried) <= slower / vote_margin) {
        return;
    }
    if (held < tried) {
        choice.standing = std::min(choice.standing + 1, most_standing);
    } else if (choice.standing > 0) {
        --choice.standing;
    } else {
        std::swap(choice.layout, choice.other);
    }
}

}  // namespace

std::optional<tally_layout> configured_layout() {
#ifdef ENTROPY_FORCED_LAYOUT
    return ENTROPY_FORCED_LAYOUT;
#else
    return std::nullopt;
#endif
}

layout_choice first_choice(std::minstd_rand trial_places, bool vector_runs, std::size_t pointer_size,
                           std::optional<tally_layout> forced) {
    if (forced) {
        const tally_layout layout = *forced == tally_layout::vector && !vector_runs ? tally_layout::pairs : *forced;
        return {.layout = layout, .other = layout, .trial_places = trial_places};
    }
    if (!vector_runs) {
        return {.layout = tally_layout::pairs, .other = tally_layout::subtables, .trial_places = trial_places};
    }
    // The vector layout, where it runs, holds for good in a program of
    // 8-byte pointers, whose 32 vector registers let it outrun both table
    // layouts on every kind of bytes; in one of 4-byte pointers, with 8, it
    // counts text more slowly than the pairs, and is timed against them
    // (bench/README.md).
    const tally_layout other = pointer_size == 8 ? tally_layout::vector : tally_layout::pairs;
    return {.layout = tally_layout::vector, .other = other, .trial_places = trial_places};
}

clock_ticks steady_ticks() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

void tally_block(tally_tables& tables, layout_choice& choice, std::span<const unsigned char> block,
                 tick_clock clock, tally_function count) {
    const std::size_t units = block.size() / unit_size;
    tally_layout held = choice.layout;
    // The bytes from `held_from` to `held_to` that the layout in use counts,
    // counted in one call: a layout counts a long span at a lower cost a
    // byte than units one at a time (the vector layout's pieces are longer
    // than a unit). `hold` adds bytes to the span, counting it first where
    // they do not follow on.
    std::size_t held_from = 0;
    std::size_t held_to = 0;
    const auto count_held = [&] {
        if (held_to > held_from) {
            count(tables, block.subspan(held_from, held_to - held_from), held);
        }
        held_from = held_to;
    };
    const auto hold = [&](std::size_t from, std::size_t to) {
        if (from != held_to) {
            count_held();
            held_from = from;
        }
        held_to = to;
    };
    for (std::size_t span_start = 0; span_start < units; span_start += trial_span_units) {
        const std::size_t span_end = std::min(units, span_start + trial_span_units);
        const tally_layout tried = choice.other;
        // Half the spans, drawn at random, hold a trial, at a place drawn too.
        std::size_t trial_start = span_end;
        if (held != tried && span_end - span_start >= trial_units) {
            const std::size_t places = span_end - span_start - trial_units + 1;
            const std::size_t draw = choice.trial_places() % (2 * places);
            trial_start = draw < places ? span_start + draw : span_end;
        }
        trial_halves trial_ticks{};
        std::size_t trial_unit = 0;
        const auto timed_count = [&](std::span<const unsigned char> half, tally_layout layout, std::size_t part) {
            const clock_ticks start = clock();
            count(tables, half, layout);
            trial_ticks[part] = ticks_between(start, clock());
        };
        for (std::size_t index = span_start; index < span_end; ++index) {
            const std::size_t start = index * unit_size;
            const auto unit = block.subspan(start).first<unit_size>();
            if (tally_if_run(tables, unit)) {
                continue;
            }
            if (index < trial_start || trial_unit == trial_units) {
                hold(start, start + unit_size);
                continue;
            }
            if (trial_unit == 0) {
                count(tables, unit, tried);
            } else {
                const bool held_first = trial_unit == 1;
                const std::size_t part = 2 * (trial_unit - 1);
                timed_count(unit.first<unit_size / 2>(), held_first ? held : tried, part);
                timed_count(unit.last<unit_size / 2>(), held_first ? tried : held, part + 1);
            }
            ++trial_unit;
        }
        if (trial_unit == trial_units) {
            // The vote may turn the layout: what the one in use holds is
            // counted first, and the next span counts in the one chosen.
            count_held();
            weigh_trial(choice, trial_ticks);
            held = choice.layout;
        }
    }
    // The bytes past the last whole unit, in the layout in use too.
    hold(units * unit_size, block.size());
    count_held();
}
