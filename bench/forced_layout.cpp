// The race replaced by one layout, ENTROPY_FORCED_LAYOUT: linked ahead of
// the scan's library, these definitions stand in for the race's, so that
// the cost of choosing can be timed against the program with the better
// layout forced.
#include "stats/layout_race.hpp"

clock_ticks steady_ticks() {
    return 0;
}

void tally_fastest(tally_tables& tables, layout_race& /*race*/, std::span<const unsigned char> units,
                   tick_clock /*clock*/) {
    tally(tables, units, tally_layout::ENTROPY_FORCED_LAYOUT);
}
