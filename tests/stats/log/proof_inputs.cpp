// Prints what the logarithm's proofs take from the code, so that
// check_proof_inputs.py can hold the proofs to it:
//   proof_inputs constants      the fast path's constants, in the names of
//                               fast_path.g, as exact numbers "NbE" (N 2^E)
//   proof_inputs reduce BITS... for each argument, given by its bits in hex:
//                               its bits, exponent, m's bits, centre index
//                               and m * 2^53, as the code reduces it
//   proof_inputs steps          for each argument, given by its bits in hex
//                               a line on standard input: its bits, exponent
//                               and m, and the fast path's steps in the
//                               names of fast_path.g, each double's bits in
//                               hex; "-" after the bits of an argument that
//                               does not reach the fast path
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "stats/log/fast_path.hpp"
#include "stats/log/reduction.hpp"

namespace {

std::string dyadic(double value) {
    if (value == 0.0) {
        return "0";
    }
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);
    auto significand = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    while (significand % 2 == 0) {
        significand /= 2;
        ++exponent;
    }
    return std::to_string(significand) + "b" + std::to_string(exponent);
}

void print(const char* name, double value) {
    std::printf("%s = %s;\n", name, dyadic(value).c_str());
}

void print_constants() {
    print("T3_hi", fast_path.one_third.first);
    print("T3_lo", fast_path.one_third.second);
    print("T5_hi", fast_path.one_fifth.first);
    print("T5_lo", fast_path.one_fifth.second);
    print("C7", fast_path.one_seventh);
    print("C9", fast_path.one_ninth);
    print("LN2_HI", fast_path.ln2_high);
    print("LN2_REST_HI", fast_path.ln2_rest.first);
    print("LN2_REST_LO", fast_path.ln2_rest.second);
    print("acceptance_bound", acceptance_bound);
    print("reduction_limit", reduction_limit);
    for (int index = first_centre; index <= last_centre; ++index) {
        const auto& [high, low] = fast_path.log_of_centre[static_cast<std::size_t>(index - first_centre)];
        std::printf("centre %d %s %s\n", index, dyadic(high).c_str(), dyadic(low).c_str());
    }
}

void print_reductions(int count, char** arguments) {
    for (int argument = 0; argument < count; ++argument) {
        const auto bits = std::strtoull(arguments[argument], nullptr, 16);
        const reduced parts = reduce(std::bit_cast<double>(static_cast<std::uint64_t>(bits)));
        std::printf("%016" PRIx64 " %d %016" PRIx64 " %d %" PRIu64 "\n", static_cast<std::uint64_t>(bits),
                    parts.exponent, std::bit_cast<std::uint64_t>(parts.m), centre_index(parts.m), parts.scaled);
    }
}

// Only positive finite arguments other than 1 reach the fast path.
void print_steps() {
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        const auto bits = static_cast<std::uint64_t>(std::strtoull(line, nullptr, 16));
        const double x = std::bit_cast<double>(bits);
        std::printf("%016" PRIx64, bits);
        const bool positive_finite = x > 0.0 && x < HUGE_VAL;
        const reduced parts = positive_finite ? reduce(x) : reduced{0, 1.0, 0};
        if (parts.m == 1.0 && parts.exponent == 0) {
            std::printf(" -\n");
            continue;
        }
        const fast_path_steps steps = fast_natural_log(parts.exponent, parts.m);
        std::printf(" %d", parts.exponent);
        for (const double value :
             {parts.m, steps.centre, steps.log_of_centre.first, steps.log_of_centre.second, steps.z.first,
              steps.z.second, steps.w.first, steps.w.second, steps.tail, steps.series.first, steps.series.second,
              steps.atanh.first, steps.atanh.second, steps.exponent_part.first, steps.exponent_part.second,
              steps.with_centre.first, steps.with_centre.second, steps.sum.first, steps.sum.second, steps.high,
              steps.low}) {
            std::printf(" %016" PRIx64, std::bit_cast<std::uint64_t>(value));
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "constants") {
        print_constants();
    } else if (command == "reduce") {
        print_reductions(argc - 2, argv + 2);
    } else if (command == "steps") {
        print_steps();
    } else {
        std::fputs("usage: proof_inputs constants | reduce BITS... | steps < BITS\n", stderr);
        return 2;
    }
    return 0;
}
