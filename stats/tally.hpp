// The fast counting path of the scan: counts bytes into scratch tables
// without the per-byte ceiling check, for units that cannot reach it.
#pragma once

#include <span>

#include "stats/stats.hpp"

// The scan hands the fast path whole units of this many bytes.
inline constexpr std::size_t unit_size = 4096;

// Scratch counts in two layouts. Which is faster depends on the processor
// and on the bytes, so the scan times both where it runs (layout_race.hpp):
// - pairs: one counter for each pair of adjacent bytes, at index
//   first | second << 8. One addition counts two bytes, and equal bytes
//   close together, as in text, rarely wait for the same counter; but
//   varied bytes spread over all 65536 counters, more than the nearest
//   cache may hold.
// - subtables: 8 tables of 256 counters, one for each byte position in 8,
//   which stay in the nearest cache whatever the bytes.
// In both, 64 equal bytes are counted in one step, and a single byte left at
// the end of a span goes into the first sub-table.
enum class tally_layout : unsigned char { pairs, subtables };

inline constexpr std::size_t pair_counters = 65536;
inline constexpr std::size_t subtable_count = 8;
inline constexpr std::size_t tally_counters = pair_counters + subtable_count * 256;
using tally_tables = std::array<std::uint32_t, tally_counters>;

// Adds the count of every byte of `bytes` to `tables`, in `layout`. The
// caller makes sure no byte value can pass the ceiling.
void tally(tally_tables& tables, std::span<const unsigned char> bytes, tally_layout layout);

// Adds `tables` into `counts` and clears them.
void add_tallies(byte_counts& counts, tally_tables& tables);
