#include <algorithm>
#include <optional>
#include <span>
#include <stdexcept>

#include "stats/stats.hpp"
#include "stats/tally.hpp"

namespace {

constexpr std::streamsize block_size = 4096;

// Counts one block byte by byte, stopping before a counter would pass the
// ceiling so that every byte before the offending one stays counted.
void count_block(byte_counts& counts, std::span<const unsigned char> block) {
    for (const unsigned char byte : block) {
        std::uint32_t& counter = counts[byte];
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
    // One buffer for the whole scan, not one per block.
    // cppcheck-suppress variableScope
    std::array<char, block_size> block{};
    // Full blocks go to the fast path's tables while no counter can pass the
    // ceiling: `headroom` is how many more bytes they can take for sure. The
    // tables are set up at the first full block, so that a stream of a few
    // bytes never pays for them, and added in when the headroom runs out
    // and at the end.
    std::optional<tally_tables> tallies;
    const auto add_in_tallies = [&] {
        if (tallies) {
            add_tallies(counts, *tallies);
            tallies.reset();
        }
    };
    stream_size headroom = counter_ceiling;
    stream_size total = 0;
    try {
        do {
            input.read(block.data(), block_size);
            // A short block sets end-of-file with fail; fail alone means the
            // stream could not deliver. (The tool's own stream throws before
            // this, through its exception mask; other streams need the check.)
            if (input.fail() && !input.eof()) {
                throw std::runtime_error("Cannot read stream");
            }
            const std::streamsize length = input.gcount();
            total += length;
            const std::span bytes(reinterpret_cast<const unsigned char*>(block.data()),
                                  static_cast<std::size_t>(length));
            if (length > headroom) {
                add_in_tallies();
                headroom = counter_ceiling - *std::max_element(counts.begin(), counts.end());
            }
            if (length == block_size && length <= headroom) {
                if (!tallies) {
                    tallies.emplace();
                }
                tally(*tallies, bytes);
                headroom -= length;
            } else {
                count_block(counts, bytes);
                headroom = length <= headroom ? headroom - length : 0;
            }
        } while (!input.eof());
    } catch (...) {
        add_in_tallies();
        throw;
    }
    add_in_tallies();
    if (total == 0) {
        throw std::runtime_error("Stream is empty");
    }
    return total;
}
