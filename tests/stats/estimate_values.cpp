// Prints the bits of the estimate's numbers for inputs read from standard
// input, one a line, so that a high-precision reference can check every
// build. "log": a double's bit pattern in hexadecimal gives that of its
// natural_log. "entropy": a total and up to 256 counts in decimal give the bit
// pattern of entropy_of_counts for those counts at byte values 0, 1, 2...
#include <bit>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "stats/log/natural_log.hpp"
#include "stats/stats.hpp"

namespace {

std::uint64_t entropy_bits(const std::string& line) {
    std::istringstream numbers(line);
    stream_size total = 0;
    numbers >> total;
    byte_counts counts{};
    for (std::uint32_t& count : counts) {
        if (!(numbers >> count)) {
            break;
        }
    }
    return std::bit_cast<std::uint64_t>(entropy_of_counts(counts, total));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc == 2 ? argv[1] : "";
    if (mode != "log" && mode != "entropy") {
        std::cerr << "usage: estimate_values log|entropy\n";
        return 2;
    }
    std::cout << std::hex;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (mode == "log") {
            std::uint64_t argument = 0;
            std::istringstream(line) >> std::hex >> argument;
            std::cout << std::bit_cast<std::uint64_t>(natural_log(std::bit_cast<double>(argument))) << '\n';
        } else {
            std::cout << entropy_bits(line) << '\n';
        }
    }
    return std::cout.flush() ? 0 : 1;
}
