#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <stdexcept>

#include "stats/stats.hpp"
#include "stats/layout_race.hpp"
#include "stats/tally.hpp"

namespace {

// The stream is read in large blocks, which the tool's stream buffer reads
// straight into, and each block is counted in units: the fast path and the
// ceiling check work on those.
constexpr std::size_t block_size = 32 * unit_size;

// The block starts on a 4096-byte boundary, a page on most systems, as cat's
// buffer does: where the system copies with `rep movsb`, as Linux does on
// x86 processors with fast string moves, a copy to an address that is not
// so aligned can take longer.
struct alignas(4096) aligned_block {
    // cppcheck-suppress unusedStructMember ; read through `bytes` in count_bytes
    std::array<unsigned char, block_size> content;
};

// Counts one unit byte by byte, stopping before a counter would pass the
// ceiling so that every byte before the offending one stays counted.
void count_unit(byte_counts& counts, std::span<const unsigned char> unit) {
    for (const unsigned char byte : unit) {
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
    // On the heap, once per scan: a caller's small thread stack holds none
    // of it.
    const auto block = std::make_unique_for_overwrite<aligned_block>();
    unsigned char* const bytes = block->content.data();
    // Full units go to the fast path's tables while no counter can pass the
    // ceiling: `headroom` is how many more bytes they can take for sure. The
    // tables are made at the first full unit, so that a stream of a few
    // bytes never pays for them, and added in (which clears them) when the
    // headroom runs out and at the end.
    std::unique_ptr<tally_tables> tallies;
    layout_race race;
    const auto add_in_tallies = [&] {
        if (tallies) {
            add_tallies(counts, *tallies);
        }
    };
    stream_size headroom = counter_ceiling;
    stream_size total = 0;
    try {
        do {
            input.read(reinterpret_cast<char*>(bytes), block_size);
            // A short block sets end-of-file with fail; fail alone means the
            // stream could not deliver. (The tool's own stream throws before
            // this, through its exception mask; other streams need the check.)
            if (input.fail() && !input.eof()) {
                throw std::runtime_error("Cannot read stream");
            }
            const auto length = static_cast<std::size_t>(input.gcount());
            total += static_cast<stream_size>(length);
            std::size_t offset = 0;
            while (offset < length) {
                // The block's full units go to the fast path at once, as many
                // as the headroom takes; the rest one unit at a time, byte by
                // byte, with the tables added in first where the headroom is
                // short of it, so that the ceiling check sees every count.
                const std::size_t full_units = (length - offset) / unit_size * unit_size;
                const std::size_t wanted = full_units > 0 ? full_units : length - offset;
                if (static_cast<stream_size>(wanted) > headroom) {
                    add_in_tallies();
                    headroom = counter_ceiling - *std::max_element(counts.begin(), counts.end());
                }
                const std::size_t fast =
                    std::min(full_units, static_cast<std::size_t>(headroom) / unit_size * unit_size);
                if (fast > 0) {
                    if (!tallies) {
                        tallies = std::make_unique<tally_tables>();
                    }
                    tally_fastest(*tallies, race, std::span(bytes + offset, fast));
                    headroom -= static_cast<stream_size>(fast);
                    offset += fast;
                } else {
                    const std::span unit(bytes + offset, std::min(unit_size, length - offset));
                    const auto unit_length = static_cast<stream_size>(unit.size());
                    count_unit(counts, unit);
                    headroom = unit_length <= headroom ? headroom - unit_length : 0;
                    offset += unit.size();
                }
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
