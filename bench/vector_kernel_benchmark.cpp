// Bytes per second of the vector count alone, where the processor runs it:
// the kernel over a buffer that stays in the cache, on uniform random bytes
// and on text. Two sizes: 256 KiB, one block of the scan as the program
// calls the kernel (block_size, stats/scan/layout_choice.hpp), and 128 KiB,
// the block of earlier trees, whose figures it keeps comparable. Only the
// kernel's own declarations, so that the same file builds against an
// earlier tree to compare the two.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/inputs.hpp"
#include "stats/scan/tally.hpp"
#include "stats/scan/vector_tally.hpp"

namespace {

// One block of the scan: block_size, which earlier trees do not declare.
constexpr std::int64_t block_bytes = 256 << 10;

// The bytes start on a page boundary, as each block of the scan does
// (aligned_block, stats/scan/count_bytes.cpp), so that the kernel's loads
// of them fall as in the program, and alike for every input. A vector's
// own storage is aligned to 16 bytes only.
struct alignas(4096) page_aligned_bytes {
    std::array<unsigned char, block_bytes> content;
};

void vector_kernel(benchmark::State& state) {
    const vector_tally_function kernel = vector_tally_here();
    if (kernel == nullptr) {
        state.SkipWithError("this processor does not run the vector layout");
        return;
    }
    const bool text = state.range(0) != 0;
    const std::int64_t buffer_size = state.range(1);
    const std::vector<unsigned char> input = make_input(text ? input_kind::text : input_kind::uniform, buffer_size);
    const auto buffer = std::make_unique_for_overwrite<page_aligned_bytes>();
    const std::span bytes(buffer->content.data(), input.size());
    std::copy(input.begin(), input.end(), bytes.begin());
    // The counters wrap, harmlessly: only the time is measured.
    const auto tables = std::make_unique<tally_tables>();
    for (auto _ : state) {
        kernel(*tables, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * buffer_size);
    state.SetLabel(std::string(text ? "text" : "uniform") + ", " + std::to_string(buffer_size >> 10) + " KiB");
}

BENCHMARK(vector_kernel)->ArgsProduct({{0, 1}, {block_bytes, block_bytes / 2}});

}  // namespace

BENCHMARK_MAIN();
