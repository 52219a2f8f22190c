// Preloaded into the program by the end-to-end group "interrupted": a timer
// that fires every millisecond, with a handler installed without
// SA_RESTART, so that a read waiting on a slow pipe fails with EINTR and
// the program must read again.
#include <csignal>

#include <sys/time.h>

namespace {

void ignore_tick(int /*signal*/) {}

__attribute__((constructor)) void start_ticking() {
    struct sigaction action {};
    action.sa_handler = ignore_tick;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGALRM, &action, nullptr);
    const itimerval every_millisecond{{0, 1000}, {0, 1000}};
    setitimer(ITIMER_REAL, &every_millisecond, nullptr);
}

}  // namespace
