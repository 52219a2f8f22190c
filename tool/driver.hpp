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

// The runtime's last resort, for std::set_terminate: where it cannot go on
// with an exception (as when no memory is left to throw one, or a handler
// fails), writes "Error: Unknown application error" through the C
// library's unbuffered standard error, which needs no memory, and ends the
// program with status 1 (status 1 alone where even that cannot be
// written). The failed exception is not asked for its message: that may
// need memory too.
[[noreturn]] void end_on_termination() noexcept;
