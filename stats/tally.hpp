// The fast counting path of the scan: counts bytes into scratch tables
// without the per-byte ceiling check, for blocks that cannot reach it.
#pragma once

#include <span>

#include "stats/stats.hpp"

// Scratch counts in two layouts, of which the fast path takes the faster for
// each span, judged from its first bytes (tally.cpp):
// - pairs: one counter for each pair of adjacent bytes, at index
//   first | second << 8. One addition counts two bytes, and equal bytes
//   close together, as in text, rarely wait for the same counter; but
//   varied bytes spread over all 65536 counters, more than the nearest
//   cache holds.
// - sub-tables: 8 tables of 256 counters, one for each byte position in 8,
//   which stay in the nearest cache whatever the bytes.
// A single byte left at the end of a span goes into the first sub-table.
inline constexpr std::size_t pair_counters = 65536;
inline constexpr std::size_t subtable_count = 8;
inline constexpr std::size_t tally_counters = pair_counters + subtable_count * 256;
using tally_tables = std::array<std::uint32_t, tally_counters>;

// Adds the count of every byte of `bytes` to `tables`. The caller makes
// sure no byte value can pass the ceiling.
void tally(tally_tables& tables, std::span<const unsigned char> bytes);

// Adds `tables` into `counts` and clears them.
void add_tallies(byte_counts& counts, tally_tables& tables);
