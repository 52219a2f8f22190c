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

// A build that measures the cost of choosing counts in one layout, chosen
// when it is configured (ENTROPY_LAYOUT), and times nothing.
#ifdef ENTROPY_FORCED_LAYOUT
constexpr std::optional<tally_layout> forced_layout{ENTROPY_FORCED_LAYOUT};
#else
constexpr std::optional<tally_layout> forced_layout;
#endif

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

layout_choice first_choice(std::minstd_rand trial_places, bool vector_runs, std::size_t pointer_size) {
    layout_choice choice{.trial_places = trial_places};
    if (vector_runs) {
        // A 64-bit program's vector count, with 32 vector registers, outruns
        // both table layouts on every kind of bytes; a 32-bit program's,
        // with 8, counts text more slowly than the pairs (bench/README.md).
        choice.layout = tally_layout::vector;
        choice.other = pointer_size == 8 ? tally_layout::vector : tally_layout::pairs;
    }
    return choice;
}

clock_ticks steady_ticks() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

void tally_block(tally_tables& tables, layout_choice& choice, std::span<const unsigned char> block,
                 tick_clock clock, tally_function count) {
    if constexpr (forced_layout) {
        // A processor without the vector layout counts in pairs instead.
        const bool runs = *forced_layout != tally_layout::vector || vector_layout_runs();
        choice.layout = runs ? *forced_layout : tally_layout::pairs;
    }
    const std::size_t units = block.size() / unit_size;
    // Half the blocks, drawn at random, hold a trial, at a place drawn too.
    std::size_t trial_start = units;
    if (!forced_layout && choice.layout != choice.other && units >= trial_units) {
        const std::size_t places = units - trial_units + 1;
        const std::size_t draw = choice.trial_places() % (2 * places);
        trial_start = draw < places ? draw : units;
    }
    const tally_layout held = choice.layout;
    const tally_layout tried = choice.other;
    trial_halves trial_ticks{};
    std::size_t trial_unit = 0;
    const auto timed_count = [&](std::span<const unsigned char> half, tally_layout layout, std::size_t part) {
        const clock_ticks start = clock();
        count(tables, half, layout);
        trial_ticks[part] = ticks_between(start, clock());
    };
    for (std::size_t index = 0; index < units; ++index) {
        const auto unit = block.subspan(index * unit_size).first<unit_size>();
        if (tally_if_run(tables, unit)) {
            continue;
        }
        if (index < trial_start || trial_unit == trial_units) {
            count(tables, unit, held);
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
    count(tables, block.subspan(units * unit_size), choice.layout);
    if (trial_unit == trial_units) {
        weigh_trial(choice, trial_ticks);
    }
}
