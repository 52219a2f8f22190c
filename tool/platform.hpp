// What the operating system forces on the tool; one source file per platform.
#pragma once

#include <cstddef>

// Prepares the standard streams for the scan: switches standard input and
// standard output to untranslated (binary) mode where the platform
// translates line ends, and tells the system that a file behind standard
// input is read once, from start to end. Failures are ignored.
void prepare_standard_streams();

// Reads up to `size` bytes of standard input into `buffer`. Returns the
// number read, 0 at the end of the input, or -1 on a read error.
std::ptrdiff_t read_standard_input(char* buffer, std::size_t size);
