#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <random>
#include <span>
#include <stdexcept>

#include "stats/scan/layout_choice.hpp"
#include "stats/scan/tally.hpp"
#include "stats/stats.hpp"

namespace {

// The stream is read in blocks (block_size), which the tool's stream buffer
// reads straight into, and each block is counted in units by the fast path.
// The block starts on a 4096-byte boundary, a page on most systems, as cat's
// buffer does: where the system copies with `rep movsb`, as Linux does on
// x86 processors with fast string moves, a copy to an address that is not
// so aligned can take longer.
struct alignas(4096) aligned_block {
    // cppcheck-suppress unusedStructMember ; read through `bytes` in count_bytes
    std::array<unsigned char, block_size> content;
};

// A counter this close to the ceiling is watched: its count in the tables
// is checked after every block. The others are left to the fast path until
// the scan has counted as many bytes as the nearest of them has room for,
// which is at least this many, so that the tables are added in at most
// once for every 64 MiB, and a watched counter costs 520 reads a block.
constexpr std::uint32_t watch_distance = std::uint32_t{1} << 26;
static_assert(watch_distance >= block_size, "a block always fits in what the counters not watched have room for");

struct ceiling_watch {
    std::array<unsigned char, 256> values{};
    std::size_t count = 0;
    // How many more bytes the counters not watched have room for, for sure.
    stream_size room = counter_ceiling;
};

// Watches the counters of `counts` near the ceiling, the others by `room`.
void watch_near_ceiling(const byte_counts& counts, ceiling_watch& watch) {
    watch.count = 0;
    watch.room = counter_ceiling;
    for (std::size_t value = 0; value < counts.size(); ++value) {
        const std::uint32_t room = counter_ceiling - counts[value];
        if (room < watch_distance) {
            watch.values[watch.count++] = static_cast<unsigned char>(value);
        } else {
            watch.room = std::min<stream_size>(watch.room, room);
        }
    }
}

bool passes_ceiling(const byte_counts& counts, const tally_tables& tables, const ceiling_watch& watch) {
    return std::any_of(watch.values.begin(), watch.values.begin() + static_cast<std::ptrdiff_t>(watch.count),
                       [&](unsigned char value) {
                           return counts[value] + count_in_tables(tables, value) > counter_ceiling;
                       });
}

// Counts `bytes` one by one, stopping before a counter would pass the
// ceiling so that every byte before the offending one stays counted.
void count_with_ceiling(byte_counts& counts, std::span<const unsigned char> bytes) {
    for (const unsigned char byte : bytes) {
        std::uint32_t& counter = counts[byte];
        if (counter == counter_ceiling) {
            throw std::runtime_error("Character count too large");
        }
        ++counter;
    }
}

// `block`, already in `tables`, may have taken a counter past the ceiling:
// the tables are added in and the block taken out again, which the
// counters' modular arithmetic undoes exactly even where the addition
// wrapped, and the block is counted again byte by byte, which stops at the
// offending byte.
void recount_with_ceiling(byte_counts& counts, tally_tables& tables, std::span<const unsigned char> block) {
    add_tallies(counts, tables);
    for (const unsigned char byte : block) {
        --counts[byte];
    }
    count_with_ceiling(counts, block);
}

}  // namespace

stream_size count_bytes(std::istream& input, byte_counts& counts) {
    counts.fill(0);
    if (input.eof()) {
        throw std::runtime_error("Stream is empty");
    }
    // On the heap, once per scan: a caller's small thread stack holds none
    // of it. The tables are made at the first block of a unit or more, so
    // that a stream of a few bytes never pays for them.
    const auto block = std::make_unique_for_overwrite<aligned_block>();
    unsigned char* const bytes = block->content.data();
    std::unique_ptr<tally_tables> tallies;
    const auto add_in_tallies = [&] {
        if (tallies) {
            add_tallies(counts, *tallies);
        }
    };
    layout_choice choice = first_choice(std::minstd_rand(static_cast<std::minstd_rand::result_type>(steady_ticks())),
                                        vector_layout_runs(), sizeof(void*), configured_layout());
    ceiling_watch watch;
    stream_size total = 0;
    try {
        while (!input.eof()) {
            input.read(reinterpret_cast<char*>(bytes), block_size);
            // A short block sets end-of-file with fail; fail alone means the
            // stream could not deliver. (The tool's own stream throws before
            // this, through its exception mask; other streams need the check.)
            if (input.fail() && !input.eof()) {
                throw std::runtime_error("Cannot read stream");
            }
            const std::span block_bytes(bytes, static_cast<std::size_t>(input.gcount()));
            const auto length = static_cast<stream_size>(block_bytes.size());
            total += length;
            if (length > watch.room) {
                add_in_tallies();
                watch_near_ceiling(counts, watch);
            }
            watch.room -= length;
            if (!tallies && block_bytes.size() < unit_size) {
                count_with_ceiling(counts, block_bytes);
                continue;
            }
            if (!tallies) {
                tallies = std::make_unique<tally_tables>();
            }
            tally_block(*tallies, choice, block_bytes);
            if (passes_ceiling(counts, *tallies, watch)) {
                recount_with_ceiling(counts, *tallies, block_bytes);
            }
        }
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
