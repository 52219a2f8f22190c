#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "tool/pipe_size.hpp"
#include "tool/platform.hpp"

namespace {

// The largest size the system lets a user give a pipe, or 0 where it does
// not say; kept well inside an int. Read with the system's own calls, which
// need no memory, as the program has not yet reached its error handlers.
int largest_pipe_size() {
    // open takes its mode as C's variadic functions do.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
    const int limit = open("/proc/sys/fs/pipe-max-size", O_RDONLY | O_CLOEXEC);
    if (limit < 0) {
        return 0;
    }
    std::array<char, 32> text{};
    const ssize_t length = read(limit, text.data(), text.size());
    static_cast<void>(close(limit));
    int size = 0;
    if (length <= 0 || std::from_chars(text.data(), text.data() + length, size).ec != std::errc{}) {
        return 0;
    }
    return std::clamp(size, 0, 1 << 30);
}

// Standard input's pipe, raised as raised_pipe_size says.
void raise_pipe_size() {
    // fcntl takes its argument as C's variadic functions do.
    const int current = fcntl(STDIN_FILENO, F_GETPIPE_SZ);  // NOLINT(cppcoreguidelines-pro-type-vararg)
    static_cast<void>(raised_pipe_size(current, largest_pipe_size(), [](int size) {
        return fcntl(STDIN_FILENO, F_SETPIPE_SZ, size) >= 0;  // NOLINT(cppcoreguidelines-pro-type-vararg)
    }));
}

}  // namespace

// POSIX streams are never translated. A file read sequentially lets the
// kernel read further ahead, as cat does; a pipe is made larger, and other
// devices are left as they are.
void prepare_standard_streams() {
    struct stat input {};
    if (fstat(STDIN_FILENO, &input) != 0) {
        return;
    }
    if (S_ISREG(input.st_mode)) {
        static_cast<void>(posix_fadvise(STDIN_FILENO, 0, 0, POSIX_FADV_SEQUENTIAL));
    } else if (S_ISFIFO(input.st_mode)) {
        raise_pipe_size();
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
            pollfd input{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
            if (poll(&input, 1, -1) < 0 && errno != EINTR) {
                return -1;
            }
        } else if (errno != EINTR) {
            return -1;
        }
    }
}
