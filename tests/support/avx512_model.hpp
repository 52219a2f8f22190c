// A portable model of the AVX-512 intrinsics that the vector kernel uses,
// under their own names, each as Intel's reference defines its instruction,
// lane by lane in plain C++: the tests compile the kernel against it, so
// that it runs on any processor. Lanes are little-endian, as on x86,
// whatever the host. Where the processor has the instructions, the tests
// hold each of these to it on random and edge inputs
// (avx512_model_test.cpp).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The names are in parentheses where they are declared, and where they are
// called beside the real intrinsics, which a compiler may define as macros
// of the same names (clang does for many).
namespace avx512_model {

// The intrinsics' own type names, so that the kernel's text is unchanged.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
struct __m512i {
    std::array<std::uint8_t, 64> bytes;
};
struct __m256i {
    std::array<std::uint8_t, 32> bytes;
};
struct __m128i {
    std::array<std::uint8_t, 16> bytes;
};
using __mmask64 = std::uint64_t;
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace lanes {

// Lane `index` of `width` bytes, as an unsigned number.
inline std::uint64_t get(const __m512i& vector, std::size_t width, std::size_t index) {
    std::uint64_t value = 0;
    for (std::size_t byte = 0; byte < width; ++byte) {
        value |= std::uint64_t{vector.bytes[(index * width) + byte]} << (8 * byte);
    }
    return value;
}

inline void set(__m512i& vector, std::size_t width, std::size_t index, std::uint64_t value) {
    for (std::size_t byte = 0; byte < width; ++byte) {
        vector.bytes[(index * width) + byte] = static_cast<std::uint8_t>(value >> (8 * byte));
    }
}

// Each lane of `width` bytes of the result is `operation` of the lanes of
// `a` and `b` at its place.
template <typename operation>
__m512i each_lane(std::size_t width, const __m512i& a, const __m512i& b, operation lane_result) {
    __m512i result{};
    for (std::size_t index = 0; index < 64 / width; ++index) {
        set(result, width, index, lane_result(get(a, width, index), get(b, width, index)));
    }
    return result;
}

// Bit i of the mask is `holds` of byte i of `a` and of `b`, each read as a
// `byte` (std::uint8_t or std::int8_t).
template <typename byte, typename relation>
__mmask64 compared(const __m512i& a, const __m512i& b, relation holds) {
    __mmask64 mask = 0;
    for (std::size_t index = 0; index < 64; ++index) {
        const bool held = holds(std::bit_cast<byte>(a.bytes[index]), std::bit_cast<byte>(b.bytes[index]));
        mask |= __mmask64{held} << index;
    }
    return mask;
}

}  // namespace lanes

inline __m512i (_mm512_setzero_si512)() {
    return __m512i{};
}

inline __m512i (_mm512_set1_epi8)(char value) {
    __m512i result{};
    result.bytes.fill(static_cast<std::uint8_t>(value));
    return result;
}

inline __m512i (_mm512_set1_epi64)(long long value) {
    __m512i result{};
    for (std::size_t index = 0; index < 8; ++index) {
        lanes::set(result, 8, index, static_cast<std::uint64_t>(value));
    }
    return result;
}

// The highest lane first, as the intrinsic takes them.
inline __m512i (_mm512_set_epi64)(long long e7, long long e6, long long e5, long long e4, long long e3, long long e2,
                                long long e1, long long e0) {
    const std::array<long long, 8> values = {e0, e1, e2, e3, e4, e5, e6, e7};
    __m512i result{};
    for (std::size_t index = 0; index < 8; ++index) {
        lanes::set(result, 8, index, static_cast<std::uint64_t>(values[index]));
    }
    return result;
}

inline __m512i (_mm512_loadu_si512)(const void* from) {
    __m512i result{};
    std::memcpy(result.bytes.data(), from, result.bytes.size());
    return result;
}

inline void (_mm512_storeu_si512)(void* to, __m512i vector) {
    std::memcpy(to, vector.bytes.data(), vector.bytes.size());
}

// The vector's low 32 bytes.
inline __m256i (_mm512_castsi512_si256)(__m512i a) {
    __m256i result{};
    std::memcpy(result.bytes.data(), a.bytes.data(), result.bytes.size());
    return result;
}

inline void (_mm256_storeu_si256)(__m256i* to, __m256i vector) {
    std::memcpy(to, vector.bytes.data(), vector.bytes.size());
}

inline __m128i (_mm_loadu_si128)(const __m128i* from) {
    __m128i result{};
    std::memcpy(result.bytes.data(), from, result.bytes.size());
    return result;
}

// Only the bytes that `mask` selects are read; the others are zeros.
inline __m512i (_mm512_maskz_loadu_epi8)(__mmask64 mask, const void* from) {
    __m512i result{};
    const auto* const bytes = static_cast<const std::uint8_t*>(from);
    for (std::size_t index = 0; index < 64; ++index) {
        if ((mask >> index & 1U) != 0) {
            result.bytes[index] = bytes[index];
        }
    }
    return result;
}

inline __m512i (_mm512_and_si512)(__m512i a, __m512i b) {
    return lanes::each_lane(8, a, b, [](std::uint64_t x, std::uint64_t y) { return x & y; });
}

inline __m512i (_mm512_xor_si512)(__m512i a, __m512i b) {
    return lanes::each_lane(8, a, b, [](std::uint64_t x, std::uint64_t y) { return x ^ y; });
}

// Bit i of the result is bit a_i b_i c_i (a binary number of three
// digits) of `table`, for every bit: the union of the bits where a, b and c
// take each combination whose entry in the table is set.
inline __m512i (_mm512_ternarylogic_epi64)(__m512i a, __m512i b, __m512i c, int table) {
    __m512i result{};
    for (std::size_t index = 0; index < 8; ++index) {
        const std::uint64_t x = lanes::get(a, 8, index);
        const std::uint64_t y = lanes::get(b, 8, index);
        const std::uint64_t z = lanes::get(c, 8, index);
        std::uint64_t value = 0;
        for (unsigned entry = 0; entry < 8; ++entry) {
            if ((static_cast<unsigned>(table) >> entry & 1U) != 0) {
                value |= ((entry & 4U) != 0 ? x : ~x) & ((entry & 2U) != 0 ? y : ~y) & ((entry & 1U) != 0 ? z : ~z);
            }
        }
        lanes::set(result, 8, index, value);
    }
    return result;
}

inline __m512i (_mm512_add_epi8)(__m512i a, __m512i b) {
    return lanes::each_lane(1, a, b, [](std::uint64_t x, std::uint64_t y) { return (x + y) & 0xffU; });
}

inline __m512i (_mm512_add_epi32)(__m512i a, __m512i b) {
    return lanes::each_lane(4, a, b, [](std::uint64_t x, std::uint64_t y) { return (x + y) & 0xffffffffU; });
}

// Shifts past the lane's width leave zeros.
inline __m512i (_mm512_slli_epi32)(__m512i a, unsigned int count) {
    return lanes::each_lane(4, a, a, [count](std::uint64_t x, std::uint64_t) {
        return count > 31 ? 0 : (x << count) & 0xffffffffU;
    });
}

// Each 64-bit lane of `a` rotated left by its lane of `counts`, mod 64.
inline __m512i (_mm512_rolv_epi64)(__m512i a, __m512i counts) {
    return lanes::each_lane(8, a, counts, [](std::uint64_t x, std::uint64_t count) {
        const std::uint64_t by = count % 64;
        return by == 0 ? x : (x << by) | (x >> (64 - by));
    });
}

inline __mmask64 (_mm512_cmplt_epu8_mask)(__m512i a, __m512i b) {
    return lanes::compared<std::uint8_t>(a, b, [](auto x, auto y) { return x < y; });
}

inline __mmask64 (_mm512_cmpge_epu8_mask)(__m512i a, __m512i b) {
    return lanes::compared<std::uint8_t>(a, b, [](auto x, auto y) { return x >= y; });
}

inline __mmask64 (_mm512_cmplt_epi8_mask)(__m512i a, __m512i b) {
    return lanes::compared<std::int8_t>(a, b, [](auto x, auto y) { return x < y; });
}

inline __mmask64 (_mm512_cmpgt_epi8_mask)(__m512i a, __m512i b) {
    return lanes::compared<std::int8_t>(a, b, [](auto x, auto y) { return x > y; });
}

inline std::uint64_t (_cvtmask64_u64)(__mmask64 mask) {
    return mask;
}

// The bytes of `a` that `mask` selects, in order, at the front; after them
// the bytes of `merged` in their places.
inline __m512i (_mm512_mask_compress_epi8)(__m512i merged, __mmask64 mask, __m512i a) {
    __m512i result = merged;
    std::size_t to = 0;
    for (std::size_t index = 0; index < 64; ++index) {
        if ((mask >> index & 1U) != 0) {
            result.bytes[to++] = a.bytes[index];
        }
    }
    return result;
}

// Byte i of the result is the byte of `a` that the low six bits of byte i
// of `indices` name.
inline __m512i (_mm512_permutexvar_epi8)(__m512i indices, __m512i a) {
    __m512i result{};
    for (std::size_t index = 0; index < 64; ++index) {
        result.bytes[index] = a.bytes[indices.bytes[index] & 63U];
    }
    return result;
}

inline __m512i (_mm512_popcnt_epi8)(__m512i a) {
    __m512i result{};
    for (std::size_t index = 0; index < 64; ++index) {
        result.bytes[index] = static_cast<std::uint8_t>(std::popcount(a.bytes[index]));
    }
    return result;
}

// Each byte of `x` times the 8-by-8 bit matrix of its 64-bit lane of
// `matrix`, over GF(2), plus `constant`: bit k of a result byte is the
// parity of byte 7 - k of the matrix and the byte, added to bit k of the
// constant.
inline __m512i (_mm512_gf2p8affine_epi64_epi8)(__m512i x, __m512i matrix, int constant) {
    __m512i result{};
    for (std::size_t index = 0; index < 64; ++index) {
        const std::size_t lane = index / 8;
        unsigned value = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            const auto row = static_cast<std::uint8_t>(matrix.bytes[(lane * 8) + 7 - bit] & x.bytes[index]);
            const auto ones = static_cast<unsigned>(std::popcount(row));
            const unsigned parity = (ones ^ static_cast<unsigned>(constant) >> bit) & 1U;
            value |= parity << bit;
        }
        result.bytes[index] = static_cast<std::uint8_t>(value);
    }
    return result;
}

// 16 bytes, each widened to a 32-bit lane with zeros.
inline __m512i (_mm512_cvtepu8_epi32)(__m128i a) {
    __m512i result{};
    for (std::size_t index = 0; index < 16; ++index) {
        lanes::set(result, 4, index, a.bytes[index]);
    }
    return result;
}

}  // namespace avx512_model
