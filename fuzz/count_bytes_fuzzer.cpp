// Drives the scan and the estimate through a stream whose source hands out
// the fuzz data in arbitrary chunks and can fail or throw at any point, and
// checks that every run ends in one of the scan's outcomes: exact counts
// and an entropy in [0, 8], or the failure the stream's state calls for.
// Then counts the data in each layout against the plain loop: the vector
// one through the model of its instructions, and on the processor where it
// runs; and through the layout choice, with its trial places seeded and its
// clock read from the data, from the first choice of a program with or
// without the vector layout, of 8-byte or 4-byte pointers, with a layout
// forced or none, as the data say.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <istream>
#include <numeric>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "byte_strings.hpp"
#include "fake_sources.hpp"
#include "modelled_vector_tally.hpp"
#include "stats/scan/layout_choice.hpp"
#include "stats/scan/tally.hpp"
#include "stats/stats.hpp"

namespace {

enum class source_failure : std::uint8_t { none, runtime_error, stream_failure, foreign_exception };

// Chunk sizes that the fuzz data picks a starting point in.
std::vector<std::size_t> chunk_sizes(unsigned seed) {
    std::vector<std::size_t> sizes = {1, 2, 3, 7, 16, 100, 4095, 4096, 4097, 65536};
    std::rotate(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(seed % sizes.size()), sizes.end());
    return sizes;
}

std::function<void()> thrower(source_failure failure) {
    switch (failure) {
    case source_failure::runtime_error:
        return [] { throw std::runtime_error("source failed"); };
    case source_failure::stream_failure:
        return [] { throw std::ios_base::failure("source failed"); };
    default:
        return [] { throw 42; };
    }
}

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

enum class outcome { success, empty, cannot_read, source_exception };

// The clock the choice reads: eight bytes of the fuzz data at a time, in turn.
std::span<const std::uint8_t> clock_bytes;
std::size_t clock_at = 0;

clock_ticks data_clock() {
    std::uint64_t reading = 0;
    for (int byte = 0; byte < 8; ++byte) {
        reading = reading << 8 | clock_bytes[clock_at++ % clock_bytes.size()];
    }
    return static_cast<clock_ticks>(reading);
}

void modelled_tally(tally_tables& tables, std::span<const unsigned char> bytes, tally_layout layout) {
    tally_with(tables, bytes, layout, modelled_vector_tally());
}

void other_modelled_tally(tally_tables& tables, std::span<const unsigned char> bytes, tally_layout layout) {
    tally_with(tables, bytes, layout, modelled_other_vector_tally());
}

// The payload in each layout, the vector one through the model of its
// instructions in every x86 build, in both orders of binning and counting,
// and on the processor where it runs, and
// then repeated over a few blocks through the choice, whose trials fall
// where the data seed them and read their times from the data: the scan's
// first choice as the data say (first_choice's arguments), with the model
// counting.
void check_layouts(std::span<const unsigned char> payload, std::span<const std::uint8_t> data) {
    static tally_tables tables{};
    const byte_counts expected = reference_counts(payload);
    const auto require_counts = [&](tally_function count, tally_layout layout) {
        count(tables, payload, layout);
        byte_counts counts{};
        add_tallies(counts, tables);
        require(counts == expected);
    };
    require_counts(tally, tally_layout::pairs);
    require_counts(tally, tally_layout::subtables);
    if (vector_layout_runs()) {
        require_counts(tally, tally_layout::vector);
    }
    const bool modelled = modelled_vector_tally() != nullptr;
    if (modelled) {
        require_counts(modelled_tally, tally_layout::vector);
        require_counts(other_modelled_tally, tally_layout::vector);
    }
    if (payload.empty()) {
        return;
    }
    clock_bytes = data;
    clock_at = 0;
    std::vector<unsigned char> blocks(4 * block_size + data[3]);
    for (std::size_t at = 0; at < blocks.size(); ++at) {
        blocks[at] = payload[at % payload.size()];
    }
    std::uint32_t seed = 0;
    std::memcpy(&seed, data.data(), sizeof seed);
    const bool vector_runs = modelled && (data[1] & 1U) != 0;
    const std::size_t pointer_size = (data[1] & 2U) != 0 ? 8 : 4;
    // None, or the pairs, the sub-tables or the vector layout.
    const unsigned forced_code = (data[1] >> 2) & 3U;
    const std::optional<tally_layout> forced =
        forced_code == 0 ? std::nullopt : std::optional{static_cast<tally_layout>(forced_code - 1)};
    layout_choice choice = first_choice(std::minstd_rand(seed), vector_runs, pointer_size, forced);
    for (std::size_t at = 0; at < blocks.size(); at += block_size) {
        tally_block(tables, choice, std::span(blocks).subspan(at, std::min(block_size, blocks.size() - at)),
                    data_clock, modelled_tally);
    }
    byte_counts counts{};
    add_tallies(counts, tables);
    require(counts == reference_counts(blocks));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    // Control bytes: failure kind, initial state and mask, fail point, chunking.
    const auto failure = static_cast<source_failure>(data[0] & 3U);
    const unsigned initial_state = (data[0] >> 2) & 3U;  // good, eof, fail, bad
    const bool bad_in_mask = (data[0] & 0x10U) != 0;
    const std::size_t fail_at = data[1] | static_cast<std::size_t>(data[2]) << 8;
    const std::string payload(reinterpret_cast<const char*>(data + 4), size - 4);
    check_layouts(std::span(data + 4, size - 4), std::span(data, size));

    static constexpr std::array states = {std::ios_base::goodbit, std::ios_base::eofbit, std::ios_base::failbit,
                                          std::ios_base::badbit};
    if (bad_in_mask && initial_state == 3) {
        return 0;  // setting that state would throw before the scan
    }
    chunked_source source(payload, chunk_sizes(data[3]),
                          failure == source_failure::none ? std::nullopt : std::optional(fail_at), thrower(failure));
    std::istream stream(&source);
    stream.exceptions(bad_in_mask ? std::ios_base::badbit : std::ios_base::goodbit);
    stream.setstate(states[initial_state]);

    const bool failure_reached = failure != source_failure::none && fail_at <= payload.size();
    outcome expected = outcome::success;
    if (initial_state == 1) {
        expected = outcome::empty;
    } else if (initial_state != 0) {
        expected = outcome::cannot_read;
    } else if (failure_reached) {
        expected = bad_in_mask ? outcome::source_exception : outcome::cannot_read;
    } else if (payload.empty()) {
        expected = outcome::empty;
    }

    byte_counts counts;
    counts.fill(0xdeadbeef);
    try {
        const stream_size total = count_bytes(stream, counts);
        require(expected == outcome::success);
        require(counts == reference_counts(std::span(data + 4, size - 4)));
        require(total == static_cast<stream_size>(payload.size()));
        require(std::accumulate(counts.begin(), counts.end(), stream_size{0}) == total);
        const double entropy = entropy_of_counts(counts, total);
        require(entropy >= 0.0 && entropy <= 8.0 + 1e-12);
        require(!std::signbit(entropy));
    } catch (const std::ios_base::failure&) {
        require(expected == outcome::source_exception && failure == source_failure::stream_failure);
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        if (message == "Stream is empty") {
            require(expected == outcome::empty);
        } else if (message == "Cannot read stream") {
            require(expected == outcome::cannot_read);
        } else {
            require(message == "source failed" && expected == outcome::source_exception &&
                    failure == source_failure::runtime_error);
        }
        require(std::accumulate(counts.begin(), counts.end(), stream_size{0}) <=
                static_cast<stream_size>(payload.size()));
    } catch (int) {
        require(expected == outcome::source_exception && failure == source_failure::foreign_exception);
    }
    return 0;
}
