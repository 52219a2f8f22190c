/*
 * Turns a byte stream into an entropy and a size, prints both as one line, and reports failures as
 * one error line. The bytes are counted first and the entropy is derived from the counts. Failures
 * leave measure_stream and write_report as exceptions, whose message a caller can hand to
 * write_error.
 */
#include "tool/driver.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <ios>
#include <istream>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "stats/stats.hpp"
#include "tool/number_format.hpp"

double measure_stream(std::istream& input, stream_size& size) {
    byte_counts counts;
    stream_size total = 0;
    try {
        total = count_bytes(input, counts);
    } catch (const std::ios_base::failure&) {
        throw std::runtime_error("Cannot read stream");
    }
    size = total;
    return entropy_of_counts(counts, total);
}

void write_report(std::ostream& output, double entropy, stream_size size) {
    // Composed in memory first, so that nothing reaches the output before the
    // whole line exists; a short write sets the stream's flags by itself.
    const std::string report =
        "Stream entropy : " + format_entropy(entropy) + " ; Stream size : " + std::to_string(size) + '\n';
    output.write(report.data(), static_cast<std::streamsize>(report.size()));
    output.flush();
    // Checked after the flush, because a buffered stream may meet the device's error only then.
    if (!output.good()) {
        throw std::runtime_error("Cannot write report");
    }
}

void write_error(std::ostream& errors, std::string_view message) {
    constexpr std::string_view lead = "Error: ";
    errors.write(lead.data(), static_cast<std::streamsize>(lead.size()));
    errors.write(message.data(), static_cast<std::streamsize>(message.size()));
    errors.put('\n');
    errors.flush();
}

void end_on_termination() noexcept {
    // Built on the stack just to borrow its message; it is not thrown.
    const std::bad_alloc out_of_memory;
    const char* const message =
        std::current_exception() == nullptr ? out_of_memory.what() : "Unknown application error";
    for (const char* const piece : {"Error: ", message, "\n"}) {
        static_cast<void>(std::fputs(piece, stderr));
    }
    // Skips exit handlers, static destructors and the flushing of streams, so no further program
    // code runs.
    std::_Exit(1);
}
