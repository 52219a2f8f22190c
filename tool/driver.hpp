// The command driver's operations: measure a stream, write the report line
// or the error line.
#pragma once

#include <istream>
#include <ostream>
#include <string_view>

#include "stats/stats.hpp"

// Scans `input` and returns its entropy, storing the byte count in `size`
// only when the scan succeeds. The stream's failure exception becomes a
// std::runtime_error "Cannot read stream"; every other exception passes.
double measure_stream(std::istream& input, stream_size& size);

// Writes "Stream entropy : E ; Stream size : N" and a line feed to `output`
// in one piece and flushes it. Throws std::runtime_error "Cannot write
// report" when the line cannot be written, so that a lost report never ends
// as a success.
void write_report(std::ostream& output, double entropy, stream_size size);

// Writes "Error: " and `message` as one line to `errors`. Reports nothing.
void write_error(std::ostream& errors, std::string_view message);
