// Bytes per second of the vector count alone, where the processor runs it:
// the kernel over a buffer of 128 KiB, which stays in the cache, on
// uniform random bytes and on text. Only the kernel's own declarations, so
// that the same file builds against an earlier tree to compare the two.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "bench/inputs.hpp"
#include "stats/scan/tally.hpp"
#include "stats/scan/vector_tally.hpp"

namespace {

constexpr std::int64_t buffer_size = 128 << 10;

void vector_kernel(benchmark::State& state) {
    const vector_tally_function kernel = vector_tally_here();
    if (kernel == nullptr) {
        state.SkipWithError("this processor does not run the vector layout");
        return;
    }
    const bool text = state.range(0) != 0;
    const std::vector<unsigned char> bytes = make_input(text ? input_kind::text : input_kind::uniform, buffer_size);
    // The counters wrap, harmlessly: only the time is measured.
    const auto tables = std::make_unique<tally_tables>();
    for (auto _ : state) {
        kernel(*tables, std::span(bytes));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * buffer_size);
    state.SetLabel(text ? "text" : "uniform");
}

BENCHMARK(vector_kernel)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
