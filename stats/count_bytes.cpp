#include <span>
#include <stdexcept>

#include "stats/stats.hpp"

namespace {

constexpr std::streamsize block_size = 4096;

// Counts one block byte by byte, stopping before a counter would pass the
// ceiling so that every byte before the offending one stays counted.
void count_block(byte_counts& counts, std::span<const char> block) {
    for (const char byte : block) {
        std::uint32_t& counter = counts[static_cast<unsigned char>(byte)];
        if (counter == counter_ceiling) {
            throw std::runtime_error("Character count too large");
        }
        ++counter;
    }
}

}  // namespace

stream_size count_bytes(std::istream& input, byte_counts& counts) {
    counts.fill(0);
    if (input.eof()) {
        throw std::runtime_error("Stream is empty");
    }
    std::array<char, block_size> block;
    stream_size total = 0;
    do {
        input.read(block.data(), block_size);
        // A short block sets end-of-file with fail; fail alone means the
        // stream could not deliver.
        if (input.fail() && !input.eof()) {
            throw std::runtime_error("Cannot read stream");
        }
        const std::streamsize length = input.gcount();
        total += length;
        count_block(counts, std::span(block.data(), static_cast<std::size_t>(length)));
    } while (!input.eof());
    if (total == 0) {
        throw std::runtime_error("Stream is empty");
    }
    return total;
}
