// entropy: prints the Shannon entropy of standard input in bits per byte and
// its size, or one error line and status 1.
#include <exception>
#include <iostream>

#include "stats/stats.hpp"
#include "tool/driver.hpp"
#include "tool/input_buffer.hpp"
#include "tool/platform.hpp"

int main() {
    std::set_terminate(end_on_termination);
    prepare_standard_streams();
    // A stream of its own over standard input, not std::cin rewired: nothing
    // else reads standard input, and no global stream points at a local.
    standard_input_buffer standard_input_bytes;
    std::istream standard_input(&standard_input_bytes);
    try {
        // A read error makes the buffer throw; the stream sets bad, the mask
        // passes the failure on, and measure_stream names it "Cannot read
        // stream".
        standard_input.exceptions(std::ios_base::badbit);
        stream_size size = 0;
        const double entropy = measure_stream(standard_input, size);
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
