#include "stats/scan/tally.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "stats/scan/vector_tally.hpp"
#include "stats/stats.hpp"

namespace {

// The sub-tables load bytes a machine word at a time: 64 bits on 64-bit
// targets, 32 on 32-bit ones, where 64-bit shifts take two instructions
// each. The pairs load 32 bits, two pairs, on every target.
using word = std::conditional_t<sizeof(void*) >= 8, std::uint64_t, std::uint32_t>;
// The table layouts count in chunks of this many bytes, a chunk of one
// byte value in one addition.
constexpr std::size_t chunk_size = 64;
// The sub-tables follow the pair counters.
constexpr std::size_t first_subtable = pair_counters;

word load_word(const unsigned char* bytes) {
    word value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void tally_pairs(tally_tables& tables, const unsigned char* chunk) {
    for (std::size_t at = 0; at < chunk_size; at += 4) {
        std::uint32_t value = 0;
        std::memcpy(&value, chunk + at, 4);
        ++tables[value & 0xffffU];
        ++tables[value >> 16];
    }
}

// Byte k of each 8 goes to sub-table k, from one 64-bit or two 32-bit words.
void tally_subtables(tally_tables& tables, const unsigned char* chunk) {
    for (std::size_t at = 0; at < chunk_size; at += subtable_count) {
        for (std::size_t part = 0; part < subtable_count; part += sizeof(word)) {
            const word value = load_word(chunk + at + part);
            for (std::size_t byte = 0; byte < sizeof(word); ++byte) {
                const auto byte_value = static_cast<std::size_t>((value >> (8 * byte)) & 0xffU);
                ++tables[first_subtable + ((part + byte) * 256) + byte_value];
            }
        }
    }
}

// Whether the `length` bytes from `bytes` all equal the first: 16-byte
// vector compares in the compiler's generic vectors, which become the
// target's own where its baseline has them (SSE2 on x86, NEON on 64-bit
// ARM, VSX on 64-bit POWER) and words elsewhere, with no dispatch at run
// time. Four lanes at a time, whose differences from the first byte are
// tested every 256 bytes, so that a long check stops soon after a byte
// that differs.
using vector16 = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t run_test_length = 256;

vector16 lane_difference(const unsigned char* lane, vector16 first) {
    vector16 value;
    std::memcpy(&value, lane, sizeof value);
    return value ^ first;
}

vector16 chunk_difference(const unsigned char* chunk, vector16 first) {
    static_assert(chunk_size == 4 * sizeof(vector16));
    return (lane_difference(chunk, first) | lane_difference(chunk + 16, first)) |
           (lane_difference(chunk + 32, first) | lane_difference(chunk + 48, first));
}

template <std::size_t length>
bool is_run(const unsigned char* bytes) {
    static_assert(length % chunk_size == 0);
    constexpr std::size_t test_length = std::min(length, run_test_length);
    const vector16 first = vector16{} + bytes[0];
    for (std::size_t start = 0; start < length; start += test_length) {
        vector16 difference{};
        for (std::size_t at = start; at < start + test_length; at += chunk_size) {
            difference |= chunk_difference(bytes + at, first);
        }
        std::array<std::uint64_t, 2> halves{};
        std::memcpy(halves.data(), &difference, sizeof halves);
        if ((halves[0] | halves[1]) != 0) {
            return false;
        }
    }
    return true;
}

// Whether the first word of `bytes` is one byte repeated, which rules out
// most spans that are not a run at the cost of one comparison.
bool starts_with_run(const unsigned char* bytes) {
    constexpr word every_byte = static_cast<word>(0x0101010101010101U);
    return load_word(bytes) == bytes[0] * every_byte;
}

// If the `length` bytes at `bytes` are one value, counts them in one
// addition, as pairs of it, and returns true; otherwise counts nothing.
template <std::size_t length>
bool count_if_run(tally_tables& tables, const unsigned char* bytes) {
    if (!starts_with_run(bytes) || !is_run<length>(bytes)) {
        return false;
    }
    tables[bytes[0] * std::size_t{257}] += length / 2;
    return true;
}

// Every 64-byte chunk of `bytes` in `count_chunk`'s layout, but for runs of
// one byte, and the tail in pairs.
template <void count_chunk(tally_tables&, const unsigned char*)>
void tally_chunks(tally_tables& tables, const unsigned char* data, std::size_t size) {
    std::size_t offset = 0;
    for (; offset + chunk_size <= size; offset += chunk_size) {
        const unsigned char* const chunk = data + offset;
        if (!count_if_run<chunk_size>(tables, chunk)) {
            count_chunk(tables, chunk);
        }
    }
    for (; offset + 2 <= size; offset += 2) {
        ++tables[data[offset] | std::size_t{data[offset + 1]} << 8];
    }
    if (offset < size) {
        ++tables[first_subtable + data[offset]];
    }
}

// This processor's vector count, asked for once: null where it lacks one.
const vector_tally_function processor_vector_count = vector_tally_here();

}  // namespace

bool tally_if_run(tally_tables& tables, std::span<const unsigned char, unit_size> unit) {
    return count_if_run<unit_size>(tables, unit.data());
}

bool vector_layout_runs() {
    return processor_vector_count != nullptr;
}

void tally(tally_tables& tables, std::span<const unsigned char> bytes, tally_layout layout) {
    tally_with(tables, bytes, layout, processor_vector_count);
}

void tally_with(tally_tables& tables, std::span<const unsigned char> bytes, tally_layout layout,
                vector_tally_function vector_count) {
    switch (layout) {
    case tally_layout::pairs:
        tally_chunks<tally_pairs>(tables, bytes.data(), bytes.size());
        break;
    case tally_layout::subtables:
        tally_chunks<tally_subtables>(tables, bytes.data(), bytes.size());
        break;
    case tally_layout::vector:
        vector_count(tables, bytes);
        break;
    }
}

std::uint64_t count_in_tables(const tally_tables& tables, unsigned char value) {
    // Pairs whose first or second byte is `value`: the pair of two counts
    // twice, once in each sum, as it should.
    std::uint64_t count = 0;
    for (std::size_t other = 0; other < 256; ++other) {
        count += tables[value | other << 8];
        count += tables[other | std::size_t{value} << 8];
    }
    for (std::size_t table = 0; table < subtable_count; ++table) {
        count += tables[first_subtable + (table * 256) + value];
    }
    return count;
}

void add_tallies(byte_counts& counts, tally_tables& tables) {
    for (std::size_t second = 0; second < 256; ++second) {
        const std::uint32_t* const row = tables.data() + (second * 256);
        std::uint32_t row_sum = 0;
        for (std::size_t first = 0; first < 256; ++first) {
            counts[first] += row[first];
            row_sum += row[first];
        }
        counts[second] += row_sum;
    }
    for (std::size_t table = 0; table < subtable_count; ++table) {
        const std::uint32_t* const counters = tables.data() + first_subtable + (table * 256);
        for (std::size_t value = 0; value < 256; ++value) {
            counts[value] += counters[value];
        }
    }
    tables.fill(0);
}
