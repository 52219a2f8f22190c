#include <cerrno>

#include <fcntl.h>
#include <poll.h>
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

// A read interrupted by a signal is made again. A standard input that a
// parent left non-blocking has no bytes yet rather than failed: the read
// waits until it has bytes, its end or an error, and is made again.
std::ptrdiff_t read_standard_input(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got >= 0) {
            return got;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (poll(&input, 1, -1) < 0 && errno != EINTR) {
                return -1;
            }
        } else if (errno != EINTR) {
            return -1;
        }
    }
}
