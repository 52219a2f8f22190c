// The fast counting path of the scan: counts bytes into scratch tables
// without the per-byte ceiling check, for blocks that cannot reach it.
#pragma once

#include <span>

#include "stats/stats.hpp"

// Four tables, so that a run of one byte value does not make every increment
// wait for the previous one to the same counter.
using tally_tables = std::array<byte_counts, 4>;

// Adds the count of every byte of `bytes` to `tables`. The caller makes
// sure no counter can pass the ceiling.
void tally(tally_tables& tables, std::span<const unsigned char> bytes);

// Adds `tables` into `counts` and clears them.
void add_tallies(byte_counts& counts, tally_tables& tables);
