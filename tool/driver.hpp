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

// Writes "Error: " and `message` as one line to `errors`, in pieces that
// need no memory, so that the line of a program out of memory is written
// too. Reports nothing.
void write_error(std::ostream& errors, std::string_view message);

// The runtime's last resort, for std::set_terminate: where it cannot go on
// with an exception, writes one error line through the C library's
// unbuffered standard error, which needs no memory, and ends the program
// with status 1. With no exception in flight, the runtime could not make
// the one it was to throw, which it ends on only when out of memory: the
// line is then out of memory's own, "Error: std::bad_alloc" (its message on
// this runtime), as where the exception could be made. Otherwise it is
// "Error: Unknown application error": the exception is not asked for its
// message, which may need memory too.
[[noreturn]] void end_on_termination() noexcept;
