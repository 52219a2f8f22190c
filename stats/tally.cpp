#include "stats/tally.hpp"

#include <cstring>

namespace {

std::uint64_t load_word(const unsigned char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Counts the eight bytes of a word, spread over the four tables. Which byte
// goes to which table does not matter: the tables are summed.
void tally_word(tally_tables& tables, std::uint64_t word) {
    ++tables[0][word & 0xff];
    ++tables[1][(word >> 8) & 0xff];
    ++tables[2][(word >> 16) & 0xff];
    ++tables[3][(word >> 24) & 0xff];
    ++tables[0][(word >> 32) & 0xff];
    ++tables[1][(word >> 40) & 0xff];
    ++tables[2][(word >> 48) & 0xff];
    ++tables[3][word >> 56];
}

constexpr std::uint64_t every_byte = 0x0101010101010101U;

}  // namespace

void tally(tally_tables& tables, std::span<const unsigned char> bytes) {
    const unsigned char* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t offset = 0;
    for (; offset + 16 <= size; offset += 16) {
        const std::uint64_t first = load_word(data + offset);
        const std::uint64_t second = load_word(data + offset + 8);
        // Sixteen copies of one byte, as in zero-filled stretches of disk
        // images: one addition instead of sixteen.
        if (first == second && first == (first & 0xff) * every_byte) {
            tables[0][first & 0xff] += 16;
            continue;
        }
        tally_word(tables, first);
        tally_word(tables, second);
    }
    for (; offset < size; ++offset) {
        ++tables[offset % tables.size()][data[offset]];
    }
}

void add_tallies(byte_counts& counts, tally_tables& tables) {
    for (std::size_t value = 0; value < counts.size(); ++value) {
        counts[value] += tables[0][value] + tables[1][value] + tables[2][value] + tables[3][value];
    }
    for (byte_counts& table : tables) {
        table.fill(0);
    }
}
