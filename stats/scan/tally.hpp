// The fast counting path of the scan: counts bytes into scratch tables
// without a per-byte ceiling check, for bytes that cannot reach it.
#pragma once

#include <cstdint>
#include <span>

#include "stats/stats.hpp"

// The scan counts its blocks in units of this many bytes: a unit of one
// byte value is counted in one addition, any other in a layout.
inline constexpr std::size_t unit_size = 4096;

// Scratch counts, filled in one of three layouts. Which is fastest depends
// on the processor and on the bytes:
// - pairs: one counter for each pair of adjacent bytes, at index
//   first | second << 8. One addition counts two bytes, and equal bytes
//   close together, as in text, rarely wait for the same counter; but
//   varied bytes spread over all 65536 counters, more than the nearest
//   cache may hold.
// - subtables: 8 tables of 256 counters, one for each byte position in 8,
//   which stay in the nearest cache whatever the bytes.
// - vector: the bit-sliced count (vector_tally.hpp), into the first
//   sub-table alone, where the processor has it.
// Which of them a scan counts in, and which it times against it:
// first_choice (layout_choice.hpp).
// In the table layouts 64 equal bytes are counted in one step, and a single
// byte left at the end of a span goes into the first sub-table.
enum class tally_layout : unsigned char { pairs, subtables, vector };

inline constexpr std::size_t pair_counters = 65536;
inline constexpr std::size_t subtable_count = 8;
inline constexpr std::size_t tally_counters = pair_counters + (subtable_count * 256);
using tally_tables = std::array<std::uint32_t, tally_counters>;

// If every byte of `unit` is the same, counts them in one addition and
// returns true; otherwise counts nothing and returns false. One pass of
// vector compares, which stops soon after a byte that differs.
bool tally_if_run(tally_tables& tables, std::span<const unsigned char, unit_size> unit);

// A vector count: adds the count of every byte of a span to the first
// sub-table of the tables.
using vector_tally_function = void (*)(tally_tables&, std::span<const unsigned char>);

// Whether this processor runs the vector layout.
bool vector_layout_runs();

// Adds the count of every byte of `bytes` to `tables`, in `layout`, which
// is the vector layout only where it runs. The caller makes sure no byte
// value can pass the ceiling.
void tally(tally_tables& tables, std::span<const unsigned char> bytes, tally_layout layout);

// The same with `vector_count` as the vector layout: tally() passes this
// processor's, a test the model of it that runs on any x86 processor.
void tally_with(tally_tables& tables, std::span<const unsigned char> bytes, tally_layout layout,
                vector_tally_function vector_count);

// How many occurrences of `value` `tables` hold: 520 counters read, so that
// a counter near the ceiling can be watched without adding the tables in.
std::uint64_t count_in_tables(const tally_tables& tables, unsigned char value);

// Adds `tables` into `counts` and clears them.
void add_tallies(byte_counts& counts, tally_tables& tables);
