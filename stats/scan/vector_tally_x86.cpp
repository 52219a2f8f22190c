// The vector layout on x86: compiled for AVX-512 by function attributes
// alone, so that the rest of the program keeps the baseline instruction set
// and one program serves every processor; used only where the processor
// and the operating system's saving of the vector and mask state allow.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "stats/scan/tally.hpp"
#include "stats/scan/vector_tally.hpp"

// The extensions the kernel's instructions need: byte masks and adds (BW),
// compress (VBMI2), byte permute (VBMI), the bit transpose (GFNI) and byte
// popcount (BITALG).
#define VECTOR_KERNEL __attribute__((target("popcnt,avx512f,avx512bw,avx512vbmi,avx512vbmi2,gfni,avx512bitalg")))

namespace {

// Bytes binned before their bins are counted. The counters of 32 that a bin
// gathers in bytes, at most one for every 32 of its bytes, then stay below
// 256 whatever the bytes.
constexpr std::size_t piece_size = 4096;
constexpr std::size_t vector_size = 64;
// A bin holds up to a whole piece, then a vector of zeros that rounds it up
// to whole vectors. Its last loads reach 7 bytes past the rounded size,
// which is at most a piece, so they stay inside the bin.
constexpr std::size_t bin_capacity = piece_size + vector_size;
constexpr std::size_t bin_count = 4;
constexpr std::size_t values_per_bin = 64;

struct bit_planes {
    __m512i ones, twos, fours, eights, sixteens;
    // Counts of 32 occurrences, per value within the bin.
    __m512i thirty_twos;
};

// A full adder bit by bit: the sum of `a`, `b` and `c` in `low`, the carry
// returned.
VECTOR_KERNEL inline __m512i add_three(__m512i& low, __m512i b, __m512i c) {
    const __m512i a = low;
    low = _mm512_ternarylogic_epi64(a, b, c, 0x96);
    return _mm512_ternarylogic_epi64(a, b, c, 0xe8);
}

// How many of the 8 lanes of `plane` have each bit set, as one byte per
// value: byte 8j + i gathers byte j of lane i, the 8-by-8 bit transpose of
// each 64-bit group brings the eight lanes' bits of each value into one
// byte, and the popcount counts them.
VECTOR_KERNEL inline __m512i count_lanes(__m512i plane) {
    const __m512i gather = _mm512_set_epi64(0x3f372f271f170f07, 0x3e362e261e160e06, 0x3d352d251d150d05,
                                            0x3c342c241c140c04, 0x3b332b231b130b03, 0x3a322a221a120a02,
                                            0x3931292119110901, 0x3830282018100800);
    const __m512i transpose = _mm512_set1_epi64(static_cast<long long>(0x8040201008040201));
    const __m512i grouped = _mm512_permutexvar_epi8(gather, plane);
    return _mm512_popcnt_epi8(_mm512_gf2p8affine_epi64_epi8(transpose, grouped, 0));
}

// The one-hot lanes of 64 bin bytes at `bytes`: lane i of vector j has bit
// b set for the byte 8i + j, whose low six bits are b. The rotate takes its
// count mod 64, so the byte's top bits and the lane's other bytes drop out.
VECTOR_KERNEL inline __m512i one_hot(const unsigned char* bytes) {
    return _mm512_rolv_epi64(_mm512_set1_epi64(1), _mm512_loadu_si512(bytes));
}

// Adds the one-hot lanes of 64 bin bytes into the planes of weight 1, 2
// and 4, and returns the carry of weight 8.
VECTOR_KERNEL inline __m512i add_64(bit_planes& planes, const unsigned char* bytes) {
    __m512i twos_a = add_three(planes.ones, one_hot(bytes), one_hot(bytes + 1));
    __m512i twos_b = add_three(planes.ones, one_hot(bytes + 2), one_hot(bytes + 3));
    const __m512i fours_a = add_three(planes.twos, twos_a, twos_b);
    twos_a = add_three(planes.ones, one_hot(bytes + 4), one_hot(bytes + 5));
    twos_b = add_three(planes.ones, one_hot(bytes + 6), one_hot(bytes + 7));
    const __m512i fours_b = add_three(planes.twos, twos_a, twos_b);
    return add_three(planes.fours, fours_a, fours_b);
}

// The same for 128 bytes, up to the carry of weight 16.
VECTOR_KERNEL inline __m512i add_128(bit_planes& planes, const unsigned char* bytes) {
    const __m512i eights_a = add_64(planes, bytes);
    const __m512i eights_b = add_64(planes, bytes + 64);
    return add_three(planes.eights, eights_a, eights_b);
}

// Adds a carry of weight 32 to the byte counters of 32.
VECTOR_KERNEL inline void add_thirty_twos(bit_planes& planes, __m512i carry) {
    planes.thirty_twos = _mm512_add_epi8(planes.thirty_twos, count_lanes(carry));
}

// 16 byte counts as 32-bit ones.
VECTOR_KERNEL inline __m512i widened(const unsigned char* counts) {
    return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(counts)));
}

// Counts the `size` bytes of a bin, followed by zeros up to the next whole
// vector, into its 64 counters, and takes the zeros off value 0 again.
VECTOR_KERNEL void count_bin(const unsigned char* bin, std::size_t size, std::uint32_t* counters) {
    bit_planes planes{};
    const std::size_t vectors = (size + vector_size - 1) / vector_size;
    const unsigned char* bytes = bin;
    for (std::size_t left = vectors; left >= 4; left -= 4, bytes += 256) {
        const __m512i sixteens_a = add_128(planes, bytes);
        const __m512i sixteens_b = add_128(planes, bytes + 128);
        add_thirty_twos(planes, add_three(planes.sixteens, sixteens_a, sixteens_b));
    }
    // Two and one vectors left: their carries rippled up by half adders.
    if (vectors % 4 >= 2) {
        const __m512i sixteens = add_128(planes, bytes);
        add_thirty_twos(planes, _mm512_and_si512(planes.sixteens, sixteens));
        planes.sixteens = _mm512_xor_si512(planes.sixteens, sixteens);
        bytes += 128;
    }
    if (vectors % 2 == 1) {
        const __m512i eights = add_64(planes, bytes);
        const __m512i sixteens = _mm512_and_si512(planes.eights, eights);
        planes.eights = _mm512_xor_si512(planes.eights, eights);
        add_thirty_twos(planes, _mm512_and_si512(planes.sixteens, sixteens));
        planes.sixteens = _mm512_xor_si512(planes.sixteens, sixteens);
    }
    // What the planes hold is below 32 per value and lane, at most 248 per
    // value in all: one byte each.
    __m512i rest = count_lanes(planes.sixteens);
    for (const __m512i plane : {planes.eights, planes.fours, planes.twos, planes.ones}) {
        rest = _mm512_add_epi8(_mm512_add_epi8(rest, rest), count_lanes(plane));
    }
    // Widened to 32 bits through memory, a quarter at a time.
    std::array<unsigned char, values_per_bin> thirty_twos{};
    std::array<unsigned char, values_per_bin> rests{};
    _mm512_storeu_si512(thirty_twos.data(), planes.thirty_twos);
    _mm512_storeu_si512(rests.data(), rest);
    for (std::size_t first = 0; first < values_per_bin; first += 16) {
        const __m512i counts = _mm512_add_epi32(_mm512_slli_epi32(widened(thirty_twos.data() + first), 5),
                                                widened(rests.data() + first));
        std::uint32_t* const at = counters + first;
        _mm512_storeu_si512(at, _mm512_add_epi32(_mm512_loadu_si512(at), counts));
    }
    counters[0] -= static_cast<std::uint32_t>((vectors * vector_size) - size);
}

using bin_buffers = std::array<std::array<unsigned char, bin_capacity>, bin_count>;

// Sorts the first `size` bytes of `bytes` into the bins by their top two
// bits, each compressed to the front of a vector and stored at its bin's
// end. Each bin's mask is one compare of the bytes' top bits, not mask
// logic, which is dearer; and the compress is the register form: its
// memory form is microcoded on some processors, and far slower. Past
// `size` the bytes are zeros, which the compress puts after bin 0's own
// bytes, past its new end.
VECTOR_KERNEL inline void bin_vector(bin_buffers& bins, std::array<std::size_t, bin_count>& ends, __m512i bytes,
                                     std::size_t size) {
    const __m512i bin_of = _mm512_and_si512(_mm512_srli_epi16(bytes, 6), _mm512_set1_epi8(3));
    const std::array<__mmask64, bin_count> selected = {
        _mm512_cmpeq_epi8_mask(bin_of, _mm512_setzero_si512()), _mm512_cmpeq_epi8_mask(bin_of, _mm512_set1_epi8(1)),
        _mm512_cmpeq_epi8_mask(bin_of, _mm512_set1_epi8(2)), _mm512_cmpeq_epi8_mask(bin_of, _mm512_set1_epi8(3))};
    for (std::size_t bin = 0; bin < bin_count; ++bin) {
        _mm512_storeu_si512(bins[bin].data() + ends[bin], _mm512_maskz_compress_epi8(selected[bin], bytes));
    }
    // Bin 0 takes what the others leave of `size`.
    const auto one = static_cast<std::size_t>(__builtin_popcountll(_cvtmask64_u64(selected[1])));
    const auto two = static_cast<std::size_t>(__builtin_popcountll(_cvtmask64_u64(selected[2])));
    const auto three = static_cast<std::size_t>(__builtin_popcountll(_cvtmask64_u64(selected[3])));
    ends[0] += size - one - two - three;
    ends[1] += one;
    ends[2] += two;
    ends[3] += three;
}

VECTOR_KERNEL void vector_tally(tally_tables& tables, std::span<const unsigned char> bytes) {
    std::uint32_t* const counters = tables.data() + pair_counters;
    // Not cleared: what lies past a bin's zeros reaches only the lanes'
    // upper bytes, which the rotate ignores.
    bin_buffers bins;
    for (std::size_t start = 0; start < bytes.size(); start += piece_size) {
        const auto piece = bytes.subspan(start, std::min(piece_size, bytes.size() - start));
        std::array<std::size_t, bin_count> ends{};
        std::size_t at = 0;
        for (; at + vector_size <= piece.size(); at += vector_size) {
            bin_vector(bins, ends, _mm512_loadu_si512(piece.data() + at), vector_size);
        }
        if (at < piece.size()) {
            // A masked load reads nothing past the span; its zeros are left out.
            const __mmask64 valid = (std::uint64_t{1} << (piece.size() - at)) - 1;
            bin_vector(bins, ends, _mm512_maskz_loadu_epi8(valid, piece.data() + at), piece.size() - at);
        }
        for (std::size_t bin = 0; bin < bin_count; ++bin) {
            _mm512_storeu_si512(bins[bin].data() + ends[bin], _mm512_setzero_si512());
            count_bin(bins[bin].data(), ends[bin], counters + (bin * values_per_bin));
        }
    }
}

}  // namespace

vector_tally_function vector_tally_here() noexcept {
    __builtin_cpu_init();
    const bool runs = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("avx512f") &&
                      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
                      __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("gfni") &&
                      __builtin_cpu_supports("avx512bitalg");
    return runs ? vector_tally : nullptr;
}
