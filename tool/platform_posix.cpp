#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tool/platform.hpp"

// POSIX streams are never translated. A file read sequentially lets the
// kernel read further ahead, as cat does; pipes and devices take no advice.
void prepare_standard_streams() {
    struct stat input {};
    if (fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode)) {
        static_cast<void>(posix_fadvise(STDIN_FILENO, 0, 0, POSIX_FADV_SEQUENTIAL));
    }
}

std::ptrdiff_t read_standard_input(char* buffer, std::size_t size) {
    ssize_t got = 0;
    do {
        got = ::read(STDIN_FILENO, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got;
}
