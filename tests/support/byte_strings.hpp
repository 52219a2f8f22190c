// Byte strings for the scan's tests: random ones, their counts by the
// plain per-byte loop, and the sum of a table.
#pragma once

#include <cstddef>
#include <numeric>
#include <random>
#include <span>
#include <string>

#include "stats/stats.hpp"

inline std::string random_bytes(std::size_t length, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(length, '\0');
    for (char& each : bytes) {
        each = static_cast<char>(byte(generator));
    }
    return bytes;
}

inline byte_counts reference_counts(std::span<const unsigned char> bytes) {
    byte_counts counts{};
    for (const unsigned char each : bytes) {
        ++counts[each];
    }
    return counts;
}

inline byte_counts reference_counts(const std::string& bytes) {
    return reference_counts(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

inline stream_size sum_of(const byte_counts& counts) {
    return std::accumulate(counts.begin(), counts.end(), stream_size{0});
}
