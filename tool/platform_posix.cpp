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

// A Linux pipe holds 64 KiB unless it is raised, and its writer and its
// reader then wake each other for every 64 KiB, which costs far more than
// counting them where a switch of context is dear, as in a virtual
// machine. The pipe is raised towards the largest size, halving it where
// the system refuses (as once a user's pipes hold too much), and never
// lowered; where no size is taken it stays as it was.
void raise_pipe_size() {
    // fcntl takes its argument as C's variadic functions do.
    const int current = fcntl(STDIN_FILENO, F_GETPIPE_SZ);  // NOLINT(cppcoreguidelines-pro-type-vararg)
    for (int size = largest_pipe_size(); current > 0 && size > current; size /= 2) {
        if (fcntl(STDIN_FILENO, F_SETPIPE_SZ, size) >= 0) {  // NOLINT(cppcoreguidelines-pro-type-vararg)
            return;
        }
    }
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
