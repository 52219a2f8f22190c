// entropy: prints the Shannon entropy of standard input in bits per byte and
// its size, or one error line and status 1.
#include <exception>
#include <iostream>

#include "tool/driver.hpp"
#include "tool/input_buffer.hpp"
#include "tool/platform.hpp"

int main() {
    prepare_standard_streams();
    static standard_input_buffer standard_input;
    std::cin.rdbuf(&standard_input);
    try {
        std::cin.exceptions(std::ios_base::badbit);
        stream_size size = 0;
        const double entropy = measure_stream(std::cin, size);
        write_report(std::cout, entropy, size);
    } catch (const std::exception& failure) {
        write_error(std::cerr, failure.what());
        return 1;
    } catch (...) {
        write_error(std::cerr, "Unknown application error");
        return 1;
    }
    return 0;
}
