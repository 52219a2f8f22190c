// Byte frequency scan and entropy estimate: the shared types and the two
// functions that turn a byte stream into its entropy in bits per byte.
#pragma once

#include <array>
#include <cstdint>
#include <istream>

// How often each byte value 0 to 255 occurs, indexed by the unsigned byte.
using byte_counts = std::array<std::uint32_t, 256>;

// A number of bytes read from a stream.
using stream_size = std::int64_t;

// No counter ever holds more than this: one below the largest 32-bit value.
inline constexpr std::uint32_t counter_ceiling = 4294967294U;

// Clears `counts`, reads `input` to its end in blocks (block_size, in
// stats/scan/layout_choice.hpp) and counts every byte. Returns the number
// of bytes read, always above 0. Throws std::runtime_error with "Stream is
// empty", "Cannot read stream" or "Character count too large"; exceptions
// raised by the stream itself pass through unchanged.
stream_size count_bytes(std::istream& input, byte_counts& counts);

// The Shannon entropy in bits per byte of `counts`, filled from `total`
// bytes. Throws std::runtime_error with "Probability is non-positive" when
// a byte value that occurs has a relative frequency of 0 or less.
double entropy_of_counts(const byte_counts& counts, stream_size total);
