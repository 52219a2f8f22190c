#include "stats/tally.hpp"

#include <cstring>

namespace {

std::uint64_t load_word(const unsigned char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::size_t byte_of(std::uint64_t word, int byte) {
    return static_cast<std::size_t>((word >> (8 * byte)) & 0xff);
}

// Counts the eight bytes of a word, spread over the four tables. Which byte
// goes to which table does not matter: the tables are summed.
void tally_word(tally_tables& tables, std::uint64_t word) {
    ++tables[0][byte_of(word, 0)];
    ++tables[1][byte_of(word, 1)];
    ++tables[2][byte_of(word, 2)];
    ++tables[3][byte_of(word, 3)];
    ++tables[0][byte_of(word, 4)];
    ++tables[1][byte_of(word, 5)];
    ++tables[2][byte_of(word, 6)];
    ++tables[3][byte_of(word, 7)];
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
            tables[0][byte_of(first, 0)] += 16;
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
