#include "tool/driver.hpp"

#include <sstream>
#include <stdexcept>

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
    // whole line exists.
    std::stringstream report;
    report << "Stream entropy : " << format_entropy(entropy) << " ; "
           << "Stream size : " << size << std::endl;
    output << report.rdbuf();
    output.flush();
    // A copy that breaks off part way leaves characters behind without
    // flagging the output stream.
    const bool copied_whole = report.rdbuf()->in_avail() <= 0;
    if (!copied_whole || !output) {
        throw std::runtime_error("Cannot write report");
    }
}

void write_error(std::ostream& errors, std::string_view message) {
    errors << "Error: " << message << std::endl;
    errors.flush();
}
