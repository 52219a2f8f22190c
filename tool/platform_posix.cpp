#include <cerrno>

#include <unistd.h>

#include "tool/platform.hpp"

// POSIX streams are never translated.
void set_binary_mode() {}

std::ptrdiff_t read_standard_input(char* buffer, std::size_t size) {
    ssize_t got = 0;
    do {
        got = ::read(STDIN_FILENO, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got;
}
