// The fast counting path of the scan: counts bytes into scratch tables
// without the per-byte ceiling check, for blocks that cannot reach it.
#pragma once

#include <span>

#include "stats/stats.hpp"

// Scratch counts: one counter for each pair of adjacent bytes, at index
// first | second << 8, so that equal bytes close together rarely wait for
// the same counter; then one for each single byte left at the end of a span.
inline constexpr std::size_t pair_counters = 65536;
inline constexpr std::size_t tally_counters = pair_counters + 256;
using tally_tables = std::array<std::uint32_t, tally_counters>;

// Adds the count of every byte of `bytes` to `tables`. The caller makes
// sure no byte value can pass the ceiling.
void tally(tally_tables& tables, std::span<const unsigned char> bytes);

// Adds `tables` into `counts` and clears them.
void add_tallies(byte_counts& counts, tally_tables& tables);
