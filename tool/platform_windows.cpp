#include <climits>
#include <cstdio>

#include <fcntl.h>
#include <io.h>

#include "tool/platform.hpp"

// Without binary mode the runtime would turn CR LF into LF and stop reading
// at the first 0x1A byte, and would write the report's line feed as CR LF.
// Windows reads files ahead by itself.
void prepare_standard_streams() {
    static_cast<void>(_setmode(_fileno(stdin), _O_BINARY));
    static_cast<void>(_setmode(_fileno(stdout), _O_BINARY));
}

std::ptrdiff_t read_standard_input(char* buffer, std::size_t size) {
    const auto wanted = static_cast<unsigned int>(size < INT_MAX ? size : INT_MAX);
    return _read(_fileno(stdin), buffer, wanted);
}
