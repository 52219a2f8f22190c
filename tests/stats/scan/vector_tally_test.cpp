#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "byte_strings.hpp"
#include "modelled_vector_tally.hpp"
#include "stats/scan/layout_choice.hpp"
#include "stats/scan/tally.hpp"
#include "stats/scan/vector_extensions_x86.hpp"

namespace {

using byte_string = std::vector<unsigned char>;

// The kernel sorts bytes into bins of 64 values, 7936 bytes at a time, and
// counts each bin in steps of 4, 2 and 1 vectors of 64; interleaved, it
// carries each bin's last part of 4 vectors to the next piece, and a bin's
// narrow counters hold 8191 bytes' counts. The tests' own figures, from
// which they derive their edges, not the kernel's names for them.
constexpr std::size_t piece = 7936;
constexpr std::size_t group = 256;

void modelled_tally(tally_tables& tables, std::span<const unsigned char> bytes, tally_layout layout) {
    tally_with(tables, bytes, layout, modelled_vector_tally());
}

void other_modelled_tally(tally_tables& tables, std::span<const unsigned char> bytes, tally_layout layout) {
    tally_with(tables, bytes, layout, modelled_other_vector_tally());
}

// Each kernel that runs here, as the scan counts with it: the processor's
// through tally() itself, the model's through the same dispatch, and the
// model of the order that this program does not run.
struct kernel {
    std::string where;
    tally_function count;
};

std::vector<kernel> kernels() {
    std::vector<kernel> found;
    if (vector_layout_runs()) {
        found.push_back({"on the processor", tally});
    }
    if (modelled_vector_tally() != nullptr) {
        found.push_back({"on the model", modelled_tally});
        found.push_back({"on the model, in the other order", other_modelled_tally});
    }
    return found;
}

byte_counts vector_counts(const kernel& counter, std::span<const unsigned char> bytes) {
    const auto tables = std::make_unique<tally_tables>();
    counter.count(*tables, bytes, tally_layout::vector);
    byte_counts counts{};
    add_tallies(counts, *tables);
    return counts;
}

// Whether `counter` counts `bytes` as the plain loop does; a mismatch is
// reported with what `describe` says of the case. The loops of many cases
// stop a kernel at its first mismatch and go on with the next kernel, so
// that a fault shows on the processor and on the model alike, once each.
template <typename Description>
bool counts_as_plain_loop(const kernel& counter, std::span<const unsigned char> bytes, const Description& describe) {
    const byte_counts counts = vector_counts(counter, bytes);
    const byte_counts expected = reference_counts(bytes);
    EXPECT_EQ(counts, expected) << counter.where << ": " << describe();
    return counts == expected;
}

// Every length up to 300 at every place within a vector, so that the
// masked load of the tail, the zeros that round a bin up and the bins' last
// steps meet every remainder. Before each, half a piece of random bytes
// fills every bin well past that length (about 1000 bytes each), so that the
// bins hold other bytes where the zeros belong, unless they are stored.
TEST(VectorTally, EveryLengthAtEveryAlignment) {
    std::mt19937 generator(17);
    byte_string bytes(300 + 64);
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(generator());
    }
    byte_string filling(piece / 2);
    for (unsigned char& byte : filling) {
        byte = static_cast<unsigned char>(generator());
    }
    const auto scratch = std::make_unique<tally_tables>();
    for (const kernel& counter : kernels()) {
        [&] {
            for (std::size_t offset = 0; offset < 64; ++offset) {
                for (std::size_t length = 0; length <= 300; ++length) {
                    counter.count(*scratch, filling, tally_layout::vector);
                    if (!counts_as_plain_loop(counter, std::span(bytes).subspan(offset, length), [&] {
                            return "length " + std::to_string(length) + " at offset " + std::to_string(offset);
                        })) {
                        return;
                    }
                }
            }
        }();
    }
}

// Into the first sub-table alone, the vector layout's own: counts that the
// table layouts put elsewhere mean that the vector layout did not count.
TEST(VectorTally, CountsIntoTheFirstSubTableAlone) {
    std::mt19937 generator(19);
    byte_string bytes(3 * piece + 100);
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(generator());
    }
    const byte_counts expected = reference_counts(bytes);
    for (const kernel& counter : kernels()) {
        const auto tables = std::make_unique<tally_tables>();
        counter.count(*tables, bytes, tally_layout::vector);
        const auto first_subtable = tables->begin() + pair_counters;
        EXPECT_TRUE(std::all_of(tables->begin(), first_subtable, [](std::uint32_t count) { return count == 0; }))
            << counter.where;
        EXPECT_TRUE(std::all_of(first_subtable + 256, tables->end(), [](std::uint32_t count) { return count == 0; }))
            << counter.where;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), first_subtable)) << counter.where;
    }
}

// Bytes of one bin only, bytes at the edges of the bins, each value alone,
// every value in turn, and a bin's part carried into a piece of that bin
// alone, in lengths that fill a bin's steps of 4, 2 and 1 vectors, a piece
// exactly, a bin's narrow counters exactly (a piece, then a group in the
// next), and each by one more.
TEST(VectorTally, BinsFilledToTheirEdges) {
    std::mt19937 generator(23);
    const auto shaped = [&](std::size_t length, auto value_at) {
        byte_string bytes(length);
        for (std::size_t at = 0; at < length; ++at) {
            bytes[at] = static_cast<unsigned char>(value_at(at));
        }
        return bytes;
    };
    std::vector<std::pair<std::string, std::function<unsigned(std::size_t)>>> kinds;
    for (const unsigned bin : {0U, 1U, 2U, 3U}) {
        kinds.emplace_back("bin " + std::to_string(bin),
                           [&generator, bin](std::size_t) { return bin * 64 + generator() % 64; });
    }
    kinds.emplace_back("edges of the bins", [&generator](std::size_t) {
        constexpr unsigned edges[] = {0, 63, 64, 127, 128, 191, 192, 255};
        return edges[generator() % 8];
    });
    kinds.emplace_back("every value in turn", [](std::size_t at) { return static_cast<unsigned>(at % 256); });
    kinds.emplace_back("every value in turn, then bin 1 from the second piece on", [&generator](std::size_t at) {
        return at < piece ? static_cast<unsigned>(at % 256) : 64 + generator() % 64;
    });
    for (unsigned value = 0; value < 256; ++value) {
        kinds.emplace_back("value " + std::to_string(value), [value](std::size_t) { return value; });
    }
    const std::size_t lengths[] = {64, 128, 192, 256, 320, 448,
                                   piece - 64, piece - 1, piece, piece + 1, piece + 64,
                                   piece + group, piece + group + 1,
                                   2 * piece, 2 * piece + 1, 3 * piece + 100};
    std::vector<std::pair<std::string, byte_string>> cases;
    for (const std::size_t length : lengths) {
        for (const auto& [name, value_at] : kinds) {
            cases.emplace_back(name + ", length " + std::to_string(length), shaped(length, value_at));
        }
    }
    for (const kernel& counter : kernels()) {
        for (const auto& [name, bytes] : cases) {
            if (!counts_as_plain_loop(counter, bytes, [&what = name] { return what; })) {
                break;
            }
        }
    }
}

// Bytes below 128, as in ASCII text, which bins 0 and 1 alone take, and the
// same bytes with one byte of 128 or more at a piece's first byte, in the
// last vector of a group of 256, the first of the next group, a piece's
// last byte, and in the last piece within its whole groups and in its tail:
// each piece where it falls needs all four bins.
TEST(VectorTally, OneByteOf128OrMoreAmongBytesBelow128) {
    std::mt19937 generator(29);
    byte_string below_128(3 * piece + 300);
    for (unsigned char& byte : below_128) {
        byte = static_cast<unsigned char>(generator() % 128);
    }
    const std::size_t places[] = {0, 255, 256, piece - 1, piece, 2 * piece + 200, 3 * piece + 100, 3 * piece + 299};
    std::vector<std::pair<std::string, byte_string>> cases{{"bytes below 128 alone", below_128}};
    for (const std::size_t place : places) {
        for (const unsigned value : {128U, 192U, 255U}) {
            byte_string bytes = below_128;
            bytes[place] = static_cast<unsigned char>(value);
            cases.emplace_back("byte " + std::to_string(value) + " at " + std::to_string(place), bytes);
        }
    }
    for (const kernel& counter : kernels()) {
        for (const auto& [name, bytes] : cases) {
            if (!counts_as_plain_loop(counter, bytes, [&what = name] { return what; })) {
                break;
            }
        }
    }
}

// Random bytes, which the interleaved count bins in stores of half a vector,
// with vectors whose bytes fall 31, 32, 33 or 64 into one bin, more than half
// a store holds from 32 up: in the first piece, the first piece binned
// beside a count, a piece's last vector, where only the piece's tail is
// binned, and the short vector that ends the bytes; once, and in two and in
// three pieces, after which half stores are given up.
TEST(VectorTally, ABinTakingHalfAVectorOrMore) {
    std::mt19937 generator(41);
    byte_string random(12 * piece + 40);
    for (unsigned char& byte : random) {
        byte = static_cast<unsigned char>(generator());
    }
    // The vector at `at` with its first `count` bytes in `bin` and the rest
    // in the other bins.
    const auto crowd = [&generator](byte_string& bytes, std::size_t at, unsigned bin, std::size_t count) {
        for (std::size_t place = 0; place < 64 && at + place < bytes.size(); ++place) {
            const unsigned other = (bin + 1 + (generator() % 3)) % 4;
            bytes[at + place] = static_cast<unsigned char>(((place < count ? bin : other) * 64) + (generator() % 64));
        }
    };
    const std::size_t last_vector = 12 * piece;
    const std::vector<std::pair<std::string, std::vector<std::size_t>>> placings = {
        {"in the first piece", {5 * 64}},
        {"in the second piece", {piece + (7 * 64)}},
        {"in a piece's last vector", {(3 * piece) - 64}},
        {"in the short last vector", {last_vector}},
        {"in two pieces", {2 * piece, 5 * piece}},
        {"in three pieces", {2 * piece, 5 * piece + 640, 8 * piece + 64}},
    };
    std::vector<std::pair<std::string, byte_string>> cases;
    for (const auto& [placing, places] : placings) {
        for (const unsigned bin : {0U, 3U}) {
            for (const std::size_t count : {31U, 32U, 33U, 64U}) {
                byte_string bytes = random;
                for (const std::size_t at : places) {
                    crowd(bytes, at, bin, count);
                }
                cases.emplace_back(std::to_string(count) + " bytes of bin " + std::to_string(bin) + " " + placing,
                                   bytes);
            }
        }
    }
    for (const kernel& counter : kernels()) {
        for (const auto& [name, bytes] : cases) {
            if (!counts_as_plain_loop(counter, bytes, [&what = name] { return what; })) {
                break;
            }
        }
    }
}

// One value far past what the kernel's narrow counters hold (bytes of 32
// occurrences, planes of up to 31), in units that are not runs, and the
// tables' counters added to, not overwritten, from one span to the next.
TEST(VectorTally, OneValueFarPastTheNarrowCounters) {
    byte_string bytes(1 << 20, 0x9c);
    for (std::size_t at = 4095; at < bytes.size(); at += 4096) {
        bytes[at] = 0x00;
    }
    byte_counts expected = reference_counts(bytes);
    for (std::uint32_t& count : expected) {
        count *= 2;
    }
    for (const kernel& counter : kernels()) {
        const auto tables = std::make_unique<tally_tables>();
        for (std::size_t at = 0; at < bytes.size(); at += unit_size) {
            counter.count(*tables, std::span(bytes).subspan(at, unit_size), tally_layout::vector);
        }
        counter.count(*tables, bytes, tally_layout::vector);
        byte_counts counts{};
        add_tallies(counts, *tables);
        EXPECT_EQ(counts, expected) << counter.where;
    }
}

// Random bytes, text and skewed bytes of many lengths at odd places.
TEST(VectorTally, AgreesWithThePlainLoop) {
    std::mt19937 generator(31);
    std::geometric_distribution<int> geometric(0.05);
    std::vector<byte_string> rounds(200);
    for (std::size_t round = 0; round < rounds.size(); ++round) {
        rounds[round].resize(generator() % 20000);
        for (unsigned char& byte : rounds[round]) {
            byte = round % 3 == 0   ? static_cast<unsigned char>(generator())
                   : round % 3 == 1 ? static_cast<unsigned char>("the entropy of a stream\n"[generator() % 24])
                                    : static_cast<unsigned char>(std::min(255, geometric(generator)));
        }
    }
    for (const kernel& counter : kernels()) {
        for (std::size_t round = 0; round < rounds.size(); ++round) {
            if (!counts_as_plain_loop(counter, rounds[round], [&] {
                    return "round " + std::to_string(round) + ", length " + std::to_string(rounds[round].size());
                })) {
                break;
            }
        }
    }
}

// The layouts that counted, and the clock's readings, as the scan's choice
// goes through blocks with a kernel.
std::vector<tally_layout> layouts_counted;
tally_function kernel_count = nullptr;
std::size_t clock_reads = 0;

void recorded_count(tally_tables& tables, std::span<const unsigned char> bytes, tally_layout layout) {
    layouts_counted.push_back(layout);
    kernel_count(tables, bytes, layout);
}

clock_ticks counting_clock() {
    return static_cast<clock_ticks>(++clock_reads);
}

// The scan's first choice where the vector layout runs, with each kernel
// standing in for the processor's: where first_choice holds it for good,
// every unit is counted in it and no clock is read; where it times it
// against the pairs, both count. Either way every byte is counted once.
TEST(VectorTally, CountsThroughTheScansFirstChoice) {
    std::mt19937 generator(37);
    byte_string bytes(8 * block_size + 999);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const bool text = at / unit_size % 3 == 0;
        bytes[at] = text ? static_cast<unsigned char>("entropy "[at % 8]) : static_cast<unsigned char>(generator());
    }
    for (const kernel& counter : kernels()) {
        for (const std::size_t pointer_size : {std::size_t{8}, std::size_t{4}}) {
            layout_choice choice = first_choice(std::minstd_rand(3), true, pointer_size, std::nullopt);
            kernel_count = counter.count;
            layouts_counted.clear();
            clock_reads = 0;
            const auto tables = std::make_unique<tally_tables>();
            for (std::size_t at = 0; at < bytes.size(); at += block_size) {
                const auto block = std::span(bytes).subspan(at, std::min(block_size, bytes.size() - at));
                tally_block(*tables, choice, block, counting_clock, recorded_count);
            }
            byte_counts counts{};
            add_tallies(counts, *tables);
            const std::string where = counter.where + ", pointers of " + std::to_string(pointer_size) + " bytes";
            EXPECT_EQ(counts, reference_counts(bytes)) << where;
            const auto vector_units = std::ranges::count(layouts_counted, tally_layout::vector);
            if (pointer_size == 8) {
                EXPECT_EQ(clock_reads, 0U) << where;
                EXPECT_EQ(vector_units, static_cast<std::ptrdiff_t>(layouts_counted.size())) << where;
            } else {
                EXPECT_GT(clock_reads, 0U) << where;
                EXPECT_GT(vector_units, 0) << where;
                EXPECT_GT(std::ranges::count(layouts_counted, tally_layout::pairs), 0) << where;
            }
        }
    }
}

}  // namespace

// Says on a line that the test command shows where the kernel runs here:
// on the processor where it has the instructions, and on the model of them
// in every x86 build. Where the build has no kernel, the whole program says
// so and ends with the status that CTest takes for a skip
// (SKIP_RETURN_CODE), which no failing test can end with.
int main(int argc, char** argv) {
    if (kernels().empty()) {
        std::cout << "skipped: the vector layout is x86's alone: this build has no vector kernel to test\n";
        return 77;
    }
    if (vector_layout_runs()) {
        std::cout << "vector kernel: on the processor and on the model, the model held to the processor\n";
    } else {
#define NAMED(name) #name
#define ALSO_NAMED(name) ", " #name
        std::cout << "vector kernel: on the model alone, not held to the processor: it lacks one of "
                  << VECTOR_EXTENSIONS(NAMED, ALSO_NAMED) << ", or its system does not save their registers\n";
#undef NAMED
#undef ALSO_NAMED
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
