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
// In a 64-bit program, which has the registers, each piece of the input is
// binned while the last piece's bins are counted, and a piece of bytes all
// below 128, as ASCII text's, is binned into two bins alone. A piece of four
// bins is stored in halves of vectors where no bin takes 32 or more of a
// vector's bytes, as in random bytes, and binned again whole where one does.
#pragma once

#include "stats/scan/tally.hpp"

// Adds the count of every byte of `bytes` to the first sub-table of
// `tables`, where this processor and its operating system run the vector
// count; otherwise null. One source file per processor family, chosen by
// CMake.
vector_tally_function vector_tally_here() noexcept;
