// The simple counting methods that entropy's scan is measured against: read
// standard input in 128 KiB chunks with read(2) into a buffer aligned as
// cat aligns its own, and count the bytes where the read put them, with run
// detection over 4096 and 64 bytes ahead of either of two loops. Prints the
// total.
// usage: reference_counter subtables|pairs < FILE (below 4 GiB: 32-bit counters)
//   subtables: 8 tables of 256 counters, filled from 32-bit loads
//   pairs:     one counter per pair of adjacent bytes (65536), folded at the end
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t chunk_size = 128 * 1024;

std::uint32_t load32(const unsigned char* bytes) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Whether all `length` bytes (a multiple of 64) equal the first: 16-byte
// vector compares (SSE2 on x86), tested every 64 bytes, after one word that
// rules out most other spans.
using vector16 = unsigned char __attribute__((vector_size(16)));

bool is_run(const unsigned char* bytes, std::size_t length) {
    if (load32(bytes) != bytes[0] * 0x01010101U) {
        return false;
    }
    const vector16 first = vector16{} + bytes[0];
    for (std::size_t start = 0; start < length; start += 64) {
        vector16 lanes[4];
        std::memcpy(lanes, bytes + start, sizeof lanes);
        const vector16 difference =
            ((lanes[0] ^ first) | (lanes[1] ^ first)) | ((lanes[2] ^ first) | (lanes[3] ^ first));
        std::uint64_t halves[2];
        std::memcpy(halves, &difference, sizeof halves);
        if ((halves[0] | halves[1]) != 0) {
            return false;
        }
    }
    return true;
}

// Counts `size` bytes: 4096 equal bytes in one step, then 64 equal bytes in
// one step, any other 64 with `count_chunk`, and the tail byte by byte.
template <typename CountChunk>
void count(const unsigned char* data, std::size_t size, std::array<std::uint64_t, 256>& singles,
           CountChunk count_chunk) {
    std::size_t offset = 0;
    for (; offset + 64 <= size; offset += 64) {
        if (offset % 4096 == 0 && offset + 4096 <= size && is_run(data + offset, 4096)) {
            singles[data[offset]] += 4096;
            offset += 4096 - 64;
        } else if (is_run(data + offset, 64)) {
            singles[data[offset]] += 64;
        } else {
            count_chunk(data + offset);
        }
    }
    for (; offset < size; ++offset) {
        ++singles[data[offset]];
    }
}

void count_subtables(std::vector<std::uint32_t>& tables, const unsigned char* chunk) {
    for (std::size_t at = 0; at < 64; at += 8) {
        const std::uint32_t low = load32(chunk + at);
        const std::uint32_t high = load32(chunk + at + 4);
        ++tables[0 * 256 + (low & 0xff)];
        ++tables[1 * 256 + ((low >> 8) & 0xff)];
        ++tables[2 * 256 + ((low >> 16) & 0xff)];
        ++tables[3 * 256 + (low >> 24)];
        ++tables[4 * 256 + (high & 0xff)];
        ++tables[5 * 256 + ((high >> 8) & 0xff)];
        ++tables[6 * 256 + ((high >> 16) & 0xff)];
        ++tables[7 * 256 + (high >> 24)];
    }
}

void count_pairs(std::vector<std::uint32_t>& pairs, const unsigned char* chunk) {
    for (std::size_t at = 0; at < 64; at += 4) {
        const std::uint32_t value = load32(chunk + at);
        ++pairs[value & 0xffff];
        ++pairs[value >> 16];
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view method = argc == 2 ? argv[1] : "";
    if (method != "subtables" && method != "pairs") {
        std::fputs("usage: reference_counter subtables|pairs < FILE\n", stderr);
        return 2;
    }
    alignas(4096) static std::array<unsigned char, chunk_size> chunk;
    std::vector<std::uint32_t> tables(8 * 256);
    std::vector<std::uint32_t> pairs(65536);
    std::array<std::uint64_t, 256> singles{};
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, chunk.data(), chunk.size());
        if (got < 0) {
            std::perror("read");
            return 1;
        }
        if (got == 0) {
            break;
        }
        const auto size = static_cast<std::size_t>(got);
        if (method == "subtables") {
            count(chunk.data(), size, singles, [&](const unsigned char* bytes) { count_subtables(tables, bytes); });
        } else {
            count(chunk.data(), size, singles, [&](const unsigned char* bytes) { count_pairs(pairs, bytes); });
        }
    }
    std::uint64_t total = 0;
    for (std::size_t value = 0; value < 256; ++value) {
        total += singles[value];
        for (std::size_t table = 0; table < 8; ++table) {
            total += tables[table * 256 + value];
        }
    }
    for (const std::uint32_t count : pairs) {
        total += 2 * std::uint64_t{count};
    }
    std::printf("%llu\n", static_cast<unsigned long long>(total));
    return 0;
}
