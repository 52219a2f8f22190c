// Bytes per second of the counting paths on the three kinds of input the
// tool meets: uniform random bytes, one repeated byte, and text; and the
// time of one estimate.
#include <benchmark/benchmark.h>

#include <random>
#include <istream>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/inputs.hpp"
#include "stats/stats.hpp"
#include "stats/scan/layout_choice.hpp"
#include "stats/scan/tally.hpp"

namespace {

constexpr std::int64_t input_size = 64 << 20;

const std::vector<unsigned char>& input(int kind) {
    static const std::vector<unsigned char> inputs[] = {
        make_input(input_kind::uniform, input_size), make_input(input_kind::repeated, input_size),
        make_input(input_kind::text, input_size)};
    return inputs[kind];
}

std::string names_of(const benchmark::State& state) {
    static const char* const names[] = {"uniform", "repeated", "text"};
    return names[state.range(0)];
}

void label(benchmark::State& state) {
    state.SetLabel(names_of(state));
    state.SetBytesProcessed(state.iterations() * input_size);
}

// The one-counter-per-byte loop with its ceiling check, for comparison.
void plain_loop(benchmark::State& state) {
    const auto& bytes = input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        byte_counts counts{};
        for (const unsigned char byte : bytes) {
            std::uint32_t& counter = counts[byte];
            if (counter == counter_ceiling) {
                state.SkipWithError("ceiling");
            }
            ++counter;
        }
        benchmark::DoNotOptimize(counts);
    }
    label(state);
}

// The fast path over blocks, as the scan calls it far from the ceiling: in
// each layout forced (the vector one where the processor runs it), and
// chosen as the scan chooses.
void fast_path(benchmark::State& state) {
    const auto& bytes = input(static_cast<int>(state.range(0)));
    const auto mode = static_cast<std::size_t>(state.range(1));
    const auto forced = static_cast<tally_layout>(mode);
    if (forced == tally_layout::vector && !vector_layout_runs()) {
        state.SkipWithError("this processor does not run the vector layout");
        return;
    }
    const auto tables_on_heap = std::make_unique<tally_tables>();
    tally_tables& tables = *tables_on_heap;
    const std::optional<tally_layout> layout = mode == 3 ? configured_layout() : std::optional{forced};
    layout_choice choice = first_choice({}, vector_layout_runs(), sizeof(void*), layout);
    for (auto _ : state) {
        for (std::size_t offset = 0; offset < bytes.size(); offset += block_size) {
            tally_block(tables, choice, std::span(bytes).subspan(offset, block_size));
        }
        byte_counts counts{};
        add_tallies(counts, tables);
        benchmark::DoNotOptimize(counts);
    }
    label(state);
    static const char* const modes[] = {" pairs", " subtables", " vector", " chosen"};
    state.SetLabel(names_of(state) + modes[mode]);
}

// A stream buffer over bytes already in memory, without copying them.
class memory_source : public std::streambuf {
public:
    explicit memory_source(const std::vector<unsigned char>& bytes) {
        char* const start = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes.data()));
        setg(start, start, start + bytes.size());
    }
};

// The whole scan through a stream over memory: block reads and counting.
void whole_scan(benchmark::State& state) {
    const auto& bytes = input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        memory_source source(bytes);
        std::istream stream(&source);
        byte_counts counts;
        benchmark::DoNotOptimize(count_bytes(stream, counts));
    }
    label(state);
}

// The estimate on a table where all 256 values occur, with unequal counts:
// 257 logarithms, the most a run makes.
void estimate(benchmark::State& state) {
    byte_counts counts{};
    stream_size total = 0;
    for (std::size_t value = 0; value < counts.size(); ++value) {
        counts[value] = static_cast<std::uint32_t>(1000003 * (value + 1));
        total += counts[value];
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(entropy_of_counts(counts, total));
    }
}

BENCHMARK(plain_loop)->DenseRange(0, 2);
BENCHMARK(fast_path)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}});
BENCHMARK(whole_scan)->DenseRange(0, 2);
BENCHMARK(estimate);

}  // namespace

BENCHMARK_MAIN();
