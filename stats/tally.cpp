#include "stats/tally.hpp"

#include <cstring>
#include <type_traits>

namespace {

// Bytes are loaded a machine word at a time: 64 bits on 64-bit targets,
// 32 on 32-bit ones, where 64-bit shifts take two instructions each.
using word = std::conditional_t<sizeof(void*) >= 8, std::uint64_t, std::uint32_t>;
constexpr std::size_t run_length = 64;

word load_word(const unsigned char* bytes) {
    word value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void tally_word(tally_tables& tables, word value) {
    for (std::size_t pair = 0; pair < sizeof(word) / 2; ++pair) {
        ++tables[static_cast<std::size_t>((value >> (16 * pair)) & 0xffffU)];
    }
}

// Whether all 64 bytes equal the first; compilers turn this into vector
// compares.
bool is_run(const unsigned char* bytes) {
    unsigned char difference = 0;
    for (std::size_t at = 0; at < run_length; ++at) {
        difference |= static_cast<unsigned char>(bytes[at] ^ bytes[0]);
    }
    return difference == 0;
}

}  // namespace

void tally(tally_tables& tables, std::span<const unsigned char> bytes) {
    const unsigned char* data = bytes.data();
    const std::size_t size = bytes.size();
    constexpr word every_byte = static_cast<word>(0x0101010101010101U);
    std::size_t offset = 0;
    for (; offset + run_length <= size; offset += run_length) {
        const unsigned char* const chunk = data + offset;
        // Runs of one byte, as in zero-filled stretches of disk images: one
        // addition for 64 bytes. The first word rules out most other chunks.
        if (load_word(chunk) == chunk[0] * every_byte && is_run(chunk)) {
            tables[chunk[0] * std::size_t{257}] += run_length / 2;
            continue;
        }
        for (std::size_t at = 0; at < run_length; at += sizeof(word)) {
            tally_word(tables, load_word(chunk + at));
        }
    }
    for (; offset + 2 <= size; offset += 2) {
        ++tables[data[offset] | std::size_t{data[offset + 1]} << 8];
    }
    if (offset < size) {
        ++tables[pair_counters + data[offset]];
    }
}

void add_tallies(byte_counts& counts, tally_tables& tables) {
    for (std::size_t second = 0; second < 256; ++second) {
        const std::uint32_t* const row = tables.data() + second * 256;
        std::uint32_t row_sum = 0;
        for (std::size_t first = 0; first < 256; ++first) {
            counts[first] += row[first];
            row_sum += row[first];
        }
        counts[second] += row_sum + tables[pair_counters + second];
    }
    tables.fill(0);
}
