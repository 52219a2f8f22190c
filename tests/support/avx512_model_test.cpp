// The model of the kernel's instructions held to the processor's, one
// instruction at a time, on random and edge inputs, where the processor has
// them: so that the model that tests the kernel everywhere cannot drift
// from the hardware.
#include <gtest/gtest.h>

#include <immintrin.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "avx512_model.hpp"
#include "stats/scan/tally.hpp"
#include "stats/scan/vector_extensions_x86.hpp"

#define PROCESSOR VECTOR_EXTENSIONS_TARGET

namespace {

namespace model = avx512_model;

// Here the unqualified `__m512i` is the processor's register type and `model::__m512i` the model's
// 64 bytes. The load is the unaligned one, so the model's bytes may lie at any address.
PROCESSOR __m512i on_processor(const model::__m512i& vector) {
    return _mm512_loadu_si512(vector.bytes.data());
}

// The way back: byte 0 of the register becomes bytes[0], so results of both sides can be compared
// byte by byte.
PROCESSOR model::__m512i on_model(__m512i vector) {
    model::__m512i result{};
    _mm512_storeu_si512(result.bytes.data(), vector);
    return result;
}

model::__m512i vector_of(const std::array<std::uint8_t, 64>& bytes) {
    return model::__m512i{bytes};
}

// The vectors of one byte that inputs() starts with.
constexpr std::size_t fill_count = 9;

// Random vectors, and the edges: zeros, ones, each byte's top bit alone and
// every bit but it, the bytes on either side of each bin's bounds, bytes
// that count up, rotate counts of every size, and two vectors that differ
// in one byte.
std::vector<model::__m512i> inputs() {
    std::mt19937_64 generator(11);
    std::vector<model::__m512i> found;
    constexpr std::array<std::uint8_t, fill_count> fills = {0x00, 0xff, 0x80, 0x7f, 0x01, 0x3f, 0x40, 0xbf, 0xc0};
    for (const std::uint8_t fill : fills) {
        std::array<std::uint8_t, 64> bytes{};
        bytes.fill(fill);
        found.push_back(vector_of(bytes));
    }
    std::array<std::uint8_t, 64> counting{};
    for (std::size_t at = 0; at < 64; ++at) {
        counting[at] = static_cast<std::uint8_t>(at * 5);
    }
    found.push_back(vector_of(counting));
    for (int round = 0; round < 300; ++round) {
        std::array<std::uint8_t, 64> bytes{};
        for (std::uint8_t& byte : bytes) {
            byte = static_cast<std::uint8_t>(generator());
        }
        found.push_back(vector_of(bytes));
        bytes[generator() % 64] ^= 0x10;
        found.push_back(vector_of(bytes));
    }
    return found;
}

// Masks: none, all, each byte alone, the low bytes up to each length, random.
std::vector<std::uint64_t> masks() {
    std::mt19937_64 generator(13);
    // The full mask is listed by itself because the loop below stops short of it: its longest run
    // of low bits is 63, and a shift by 64 would be undefined.
    std::vector<std::uint64_t> found = {0, ~std::uint64_t{0}};
    for (unsigned bit = 0; bit < 64; ++bit) {
        found.push_back(std::uint64_t{1} << bit);
        // One less than a power of two sets all the bits below it: bit 5 gives 0x1f, the low five
        // bytes. Bit 0 gives the empty mask a second time, which does no harm.
        found.push_back((std::uint64_t{1} << bit) - 1);
    }
    for (int round = 0; round < 200; ++round) {
        found.push_back(generator());
    }
    return found;
}

// Writes byte 0 first and each byte's high half first, so the text follows memory order: 0xa7 at
// the start gives "a7".
std::string hex(const model::__m512i& vector) {
    std::string text;
    for (const std::uint8_t byte : vector.bytes) {
        constexpr const char* digits = "0123456789abcdef";
        text += digits[byte >> 4];
        text += digits[byte & 15U];
    }
    return text;
}

// `text` and `number`, appended: GCC 12 takes a literal put before a
// string for an overlapping copy (-Wrestrict, GCC bug 105329).
template <typename integer>
std::string numbered(std::string text, integer number) {
    text += std::to_string(number);
    return text;
}

// The instructions that the model was found to compute otherwise: each is
// reported at its first mismatch alone, not at every input.
std::set<std::string> differing;

void expect_same(const model::__m512i& processor, const model::__m512i& modelled, const std::string& instruction,
                 const std::string& inputs) {
    if (!differing.contains(instruction) && hex(modelled) != hex(processor)) {
        differing.insert(instruction);
        ADD_FAILURE() << instruction << ", " << inputs << ": the model gives " << hex(modelled)
                      << ", the processor " << hex(processor);
    }
}

// Each instruction of one or two vectors, as the processor and the model
// compute it from vectors `a` and `b`.
using binary = model::__m512i (*)(const model::__m512i&, const model::__m512i&);
#define CHECKED(name, on_the_processor, in_the_model)                                        \
    PROCESSOR model::__m512i processor_##name(const model::__m512i& a, const model::__m512i& b) { \
        [[maybe_unused]] const __m512i x = on_processor(a);                                  \
        [[maybe_unused]] const __m512i y = on_processor(b);                                  \
        return on_model(on_the_processor);                                                   \
    }                                                                                        \
    model::__m512i model_##name([[maybe_unused]] const model::__m512i& a,                    \
                                [[maybe_unused]] const model::__m512i& b) {                  \
        return in_the_model;                                                                 \
    }
CHECKED(and, _mm512_and_si512(x, y), (model::_mm512_and_si512)(a, b))
CHECKED(xor, _mm512_xor_si512(x, y), (model::_mm512_xor_si512)(a, b))
CHECKED(add_epi8, _mm512_add_epi8(x, y), (model::_mm512_add_epi8)(a, b))
CHECKED(add_epi32, _mm512_add_epi32(x, y), (model::_mm512_add_epi32)(a, b))
CHECKED(rolv_epi64, _mm512_rolv_epi64(x, y), (model::_mm512_rolv_epi64)(a, b))
CHECKED(permutexvar_epi8, _mm512_permutexvar_epi8(x, y), (model::_mm512_permutexvar_epi8)(a, b))
CHECKED(gf2p8affine_0, _mm512_gf2p8affine_epi64_epi8(x, y, 0), (model::_mm512_gf2p8affine_epi64_epi8)(a, b, 0))
CHECKED(gf2p8affine_5a, _mm512_gf2p8affine_epi64_epi8(x, y, 0x5a), (model::_mm512_gf2p8affine_epi64_epi8)(a, b, 0x5a))
// The kernel's shift count, and 0, 1, the lane's width less one, the
// width, and past it.
#define CHECKED_SHIFT(count) \
    CHECKED(slli_##count, _mm512_slli_epi32(x, count), (model::_mm512_slli_epi32)(a, count))
CHECKED_SHIFT(0)
CHECKED_SHIFT(1)
CHECKED_SHIFT(5)
CHECKED_SHIFT(31)
CHECKED_SHIFT(32)
CHECKED_SHIFT(33)
#undef CHECKED_SHIFT
CHECKED(popcnt, _mm512_popcnt_epi8(x), (model::_mm512_popcnt_epi8)(a))
// The low 16 bytes of `a`, widened.
CHECKED(widen, _mm512_cvtepu8_epi32(_mm512_castsi512_si128(x)),
        (model::_mm512_cvtepu8_epi32)(model::_mm_loadu_si128(reinterpret_cast<const model::__m128i*>(a.bytes.data()))))
#undef CHECKED

TEST(Avx512Model, EachInstructionAsTheProcessorHasIt) {
    if (!vector_layout_runs()) {
        GTEST_SKIP() << "this processor lacks the instructions";
    }
    const std::vector<std::pair<std::string, std::pair<binary, binary>>> instructions = {
        {"and_si512", {processor_and, model_and}},
        {"xor_si512", {processor_xor, model_xor}},
        {"add_epi8", {processor_add_epi8, model_add_epi8}},
        {"add_epi32", {processor_add_epi32, model_add_epi32}},
        {"rolv_epi64", {processor_rolv_epi64, model_rolv_epi64}},
        {"permutexvar_epi8", {processor_permutexvar_epi8, model_permutexvar_epi8}},
        {"gf2p8affine_epi64_epi8, constant 0", {processor_gf2p8affine_0, model_gf2p8affine_0}},
        {"gf2p8affine_epi64_epi8, constant 0x5a", {processor_gf2p8affine_5a, model_gf2p8affine_5a}},
#define SHIFT(count) {"slli_epi32 by " #count, {processor_slli_##count, model_slli_##count}}
        SHIFT(0),
        SHIFT(1),
        SHIFT(5),
        SHIFT(31),
        SHIFT(32),
        SHIFT(33),
#undef SHIFT
        {"popcnt_epi8", {processor_popcnt, model_popcnt}},
        {"cvtepu8_epi32", {processor_widen, model_widen}},
    };
    const std::vector<model::__m512i> vectors = inputs();
    for (const auto& [name, pair] : instructions) {
        for (std::size_t at = 0; at + 1 < vectors.size(); ++at) {
            const auto& [processor, modelled] = pair;
            expect_same(processor(vectors[at], vectors[at + 1]), modelled(vectors[at], vectors[at + 1]), name,
                        numbered("inputs ", at));
        }
    }
}

// The bitwise function of three inputs, under every one of its 256 tables.
template <int table>
PROCESSOR model::__m512i processor_ternary(const model::__m512i& a, const model::__m512i& b,
                                           const model::__m512i& c) {
    // The intrinsic takes its table as an immediate, which must be known at compile time, so the
    // table is a template parameter and each one gets its own function.
    return on_model(_mm512_ternarylogic_epi64(on_processor(a), on_processor(b), on_processor(c), table));
}

using ternary = model::__m512i (*)(const model::__m512i&, const model::__m512i&, const model::__m512i&);

// The processor's function under each table, in the table's order.
template <int... tables>
constexpr std::array<ternary, sizeof...(tables)> processor_ternaries(std::integer_sequence<int, tables...>) {
    return {processor_ternary<tables>...};
}

void expect_ternaries(const std::vector<model::__m512i>& vectors) {
    constexpr auto processors = processor_ternaries(std::make_integer_sequence<int, 256>{});
    for (int table = 0; table < 256; ++table) {
        for (std::size_t at = 0; at + 2 < vectors.size(); at += 7) {
            const auto& a = vectors[at];
            const auto& b = vectors[at + 1];
            const auto& c = vectors[at + 2];
            expect_same(processors[static_cast<std::size_t>(table)](a, b, c),
                        (model::_mm512_ternarylogic_epi64)(a, b, c, table), numbered("ternarylogic table ", table),
                        numbered("inputs ", at));
        }
    }
}

TEST(Avx512Model, TernaryLogicUnderEveryTable) {
    if (!vector_layout_runs()) {
        GTEST_SKIP() << "this processor lacks the instructions";
    }
    expect_ternaries(inputs());
}

// The compares of bytes, unsigned and signed, as the processor and the
// model compute them from `a` and `b`.
using compare = std::uint64_t (*)(const model::__m512i&, const model::__m512i&);
#define COMPARED(name)                                                                           \
    PROCESSOR std::uint64_t processor_##name(const model::__m512i& a, const model::__m512i& b) { \
        return _cvtmask64_u64(_mm512_##name(on_processor(a), on_processor(b)));                  \
    }                                                                                            \
    std::uint64_t model_##name(const model::__m512i& a, const model::__m512i& b) {               \
        return (model::_cvtmask64_u64)((model::_mm512_##name)(a, b));                            \
    }
COMPARED(cmplt_epu8_mask)
COMPARED(cmpge_epu8_mask)
COMPARED(cmplt_epi8_mask)
COMPARED(cmpgt_epi8_mask)
#undef COMPARED

PROCESSOR std::uint64_t processor_mask_bits(std::uint64_t bits) {
    return _cvtmask64_u64(_cvtu64_mask64(bits));
}

// 16 bytes loaded from `bytes`, and stored where the model can read them.
PROCESSOR model::__m128i processor_load_128(const std::uint8_t* bytes) {
    model::__m128i result{};
    _mm_storeu_si128(reinterpret_cast<__m128i*>(result.bytes.data()),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
    return result;
}

PROCESSOR model::__m512i processor_compress(const model::__m512i& merged, std::uint64_t mask,
                                            const model::__m512i& a) {
    return on_model(_mm512_mask_compress_epi8(on_processor(merged), mask, on_processor(a)));
}

// Unlike the compress, it leaves each chosen byte in its own place and puts zero where the mask
// bit is clear.
PROCESSOR model::__m512i processor_masked_load(std::uint64_t mask, const std::uint8_t* bytes) {
    return on_model(_mm512_maskz_loadu_epi8(mask, bytes));
}

// A load from `bytes` and a store of it to `to`, at any alignment.
PROCESSOR model::__m512i processor_load_store(const std::uint8_t* bytes, std::uint8_t* to) {
    const __m512i loaded = _mm512_loadu_si512(bytes);
    _mm512_storeu_si512(to, loaded);
    return on_model(loaded);
}

// The low half of a vector loaded from `bytes`, stored to `to`.
PROCESSOR void processor_store_low_half(const std::uint8_t* bytes, std::uint8_t* to) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm512_castsi512_si256(_mm512_loadu_si512(bytes)));
}

// The case numbers must match those of model_constants, since the test compares the two by number.
// The default stands for 3.
PROCESSOR model::__m512i processor_constants(int which) {
    switch (which) {
    case 0:
        return on_model(_mm512_setzero_si512());
    case 1:
        return on_model(_mm512_set1_epi8(static_cast<char>(0xa7)));
    case 2:
        return on_model(_mm512_set1_epi64(static_cast<long long>(0x8040201008040201)));
    default:
        // The first argument goes to the highest lane, so 1 lands in bytes 56 to 63 and the last
        // argument in bytes 0 to 7. The eight values all differ, so lanes in the wrong order show.
        return on_model(
            _mm512_set_epi64(1, -2, 3, -4, 0x0102030405060708, 6, 7, static_cast<long long>(0x8000000000000000)));
    }
}

model::__m512i model_constants(int which) {
    switch (which) {
    case 0:
        return (model::_mm512_setzero_si512)();
    case 1:
        return (model::_mm512_set1_epi8)(static_cast<char>(0xa7));
    case 2:
        return (model::_mm512_set1_epi64)(static_cast<long long>(0x8040201008040201));
    default:
        return (model::_mm512_set_epi64)(1, -2, 3, -4, 0x0102030405060708, 6, 7,
                                       static_cast<long long>(0x8000000000000000));
    }
}

// Compares of each vector with the next, with one that shares some of its
// bytes, and with each vector of one byte (the bins' bounds among them);
// compress and the masked load under every kind of mask, the constants,
// and loads and stores, of whole vectors and of their low halves, at every
// alignment.
TEST(Avx512Model, MasksAndConstantsAsTheProcessorHasThem) {
    if (!vector_layout_runs()) {
        GTEST_SKIP() << "this processor lacks the instructions";
    }
    const std::vector<std::pair<std::string, std::pair<compare, compare>>> compares = {
        {"cmplt_epu8_mask", {processor_cmplt_epu8_mask, model_cmplt_epu8_mask}},
        {"cmpge_epu8_mask", {processor_cmpge_epu8_mask, model_cmpge_epu8_mask}},
        {"cmplt_epi8_mask", {processor_cmplt_epi8_mask, model_cmplt_epi8_mask}},
        {"cmpgt_epi8_mask", {processor_cmpgt_epi8_mask, model_cmpgt_epi8_mask}},
    };
    const std::vector<model::__m512i> vectors = inputs();
    const std::span<const model::__m512i> one_byte_each(vectors.data(), fill_count);
    for (std::size_t at = 0; at + 1 < vectors.size(); ++at) {
        model::__m512i partly_equal = vectors[at + 1];
        for (std::size_t byte = 0; byte < 64; byte += 1 + at % 5) {
            partly_equal.bytes[byte] = vectors[at].bytes[byte];
        }
        std::vector<model::__m512i> others = {vectors[at + 1], partly_equal};
        others.insert(others.end(), one_byte_each.begin(), one_byte_each.end());
        for (const auto& [name, pair] : compares) {
            const auto& [processor, modelled] = pair;
            for (std::size_t other = 0; other < others.size(); ++other) {
                ASSERT_EQ(modelled(vectors[at], others[other]), processor(vectors[at], others[other]))
                    << name << ", inputs " << at << ", other " << other;
            }
        }
    }
    const std::vector<std::uint64_t> all_masks = masks();
    for (std::size_t at = 0; at < all_masks.size(); ++at) {
        ASSERT_EQ((model::_cvtmask64_u64)(all_masks[at]), processor_mask_bits(all_masks[at]))
            << "cvtmask64_u64, mask " << at;
        const model::__m512i& vector = vectors[at % vectors.size()];
        const model::__m512i& merged = vectors[(at + 1) % vectors.size()];
        expect_same(processor_compress(merged, all_masks[at], vector),
                    (model::_mm512_mask_compress_epi8)(merged, all_masks[at], vector), "mask_compress_epi8",
                    numbered("mask ", at));
        expect_same(processor_masked_load(all_masks[at], vector.bytes.data()),
                    (model::_mm512_maskz_loadu_epi8)(all_masks[at], vector.bytes.data()),
                    "maskz_loadu_epi8", numbered("mask ", at));
    }
    for (int which = 0; which < 4; ++which) {
        expect_same(processor_constants(which), model_constants(which), "constant", numbered("", which));
    }
    std::array<std::uint8_t, 128> bytes{};
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        bytes[at] = static_cast<std::uint8_t>(at * 7 + 3);
    }
    for (std::size_t offset = 0; offset < 64; ++offset) {
        std::array<std::uint8_t, 128> stored{};
        std::array<std::uint8_t, 128> modelled_stored{};
        const model::__m512i loaded = processor_load_store(bytes.data() + offset, stored.data() + (63 - offset));
        const model::__m512i modelled = (model::_mm512_loadu_si512)(bytes.data() + offset);
        (model::_mm512_storeu_si512)(modelled_stored.data() + (63 - offset), modelled);
        expect_same(loaded, modelled, "loadu_si512", numbered("offset ", offset));
        ASSERT_EQ(stored, modelled_stored) << "storeu_si512 at offset " << 63 - offset;
        processor_store_low_half(bytes.data() + offset, stored.data() + offset);
        (model::_mm256_storeu_si256)(reinterpret_cast<model::__m256i*>(modelled_stored.data() + offset),
                                     (model::_mm512_castsi512_si256)(modelled));
        ASSERT_EQ(stored, modelled_stored) << "storeu_si256 of castsi512_si256 at offset " << offset;
        const auto* const from = reinterpret_cast<const model::__m128i*>(bytes.data() + offset);
        ASSERT_EQ((model::_mm_loadu_si128)(from).bytes, processor_load_128(bytes.data() + offset).bytes)
            << "mm_loadu_si128 at offset " << offset;
    }
}

}  // namespace
