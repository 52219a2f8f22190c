// The vector layout: a bit-sliced count for processors with 512-bit
// vectors and their byte instructions, at about half a cycle a byte where
// the table layouts take one.
//
// Each 64 bytes are sorted into four bins by their top two bits. Within a
// bin a byte's low six bits pick one bit of a 64-bit lane, and the one-hot
// lanes are summed bit by bit in carry-save adders into planes of weight 1,
// 2, 4, 8 and 16; the carries out of the planes, and the planes at the end,
// are turned into counts per value by a byte permute, a bit transpose and
// a byte popcount. No store per byte, and the same work whatever the bytes.
#pragma once

#include <cstddef>

#include "stats/scan/tally.hpp"

// The bytes binned at a time before the bins are counted: the most whole
// vectors of 64 for which the counters of 32 that a bin gathers in bytes, at
// most one for every 32 of its bytes, stay below 256 whatever the bytes
// (254). The longer the piece, the less the cost of turning a bin's planes
// into counts weighs on each byte.
inline constexpr std::size_t vector_piece_size = std::size_t{127} * 64;

// Adds the count of every byte of `bytes` to the first sub-table of
// `tables`, where this processor and its operating system run the vector
// count; otherwise null. One source file per processor family, chosen by
// CMake.
vector_tally_function vector_tally_here() noexcept;
