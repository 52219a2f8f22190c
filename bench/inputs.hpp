// The benchmarks' inputs: uniform random bytes, one repeated byte, and text
// of a few words.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Fills a buffer of the requested size with bytes of the chosen kind, from a generator seeded
// alike on every call, so equal arguments give equal bytes and separate runs time the same data.
enum class input_kind : unsigned char { uniform, repeated, text };

inline std::vector<unsigned char> make_input(input_kind kind, std::int64_t size) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::mt19937_64 generator(1);
    if (kind == input_kind::uniform) {
        for (unsigned char& byte : bytes) {
            // One 64-bit draw per byte, of which the cast keeps the low 8 bits.
            byte = static_cast<unsigned char>(generator());
        }
    } else if (kind == input_kind::repeated) {
        std::fill(bytes.begin(), bytes.end(), 'A');
    } else {
        const std::string words[] = {"the ", "entropy ", "of ", "a ", "stream\n", "is ", "measured ", "in ", "bits. "};
        std::size_t at = 0;
        while (at < bytes.size()) {
            for (const char letter : words[generator() % std::size(words)]) {
                // The last word is cut where the buffer ends: at size 5, "entropy " drawn first
                // leaves "entro".
                if (at < bytes.size()) {
                    bytes[at++] = static_cast<unsigned char>(letter);
                }
            }
        }
    }
    return bytes;
}
