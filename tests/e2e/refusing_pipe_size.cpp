// Preloaded into the program by the end-to-end group "pipes": refuses a
// change of a pipe's size with EPERM, as Linux does once a user's pipes
// hold more than their share: every change, or where
// ENTROPY_PIPE_SIZE_ALLOWED is set, those to more bytes than it says; and
// passes every other fcntl through.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>

#include <dlfcn.h>
#include <fcntl.h>

// The third argument, where there is one, is an int or a pointer, which the
// calling convention passes alike.
extern "C" int fcntl(int descriptor, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    using fcntl_function = int (*)(int, int, ...);
    static const auto real = reinterpret_cast<fcntl_function>(dlsym(RTLD_NEXT, "fcntl"));
    if (command == F_SETPIPE_SZ) {
        const char* const allowed = std::getenv("ENTROPY_PIPE_SIZE_ALLOWED");
        const auto size = reinterpret_cast<long>(argument);
        if (allowed == nullptr || size > std::atol(allowed)) {
            errno = EPERM;
            return -1;
        }
    }
    return real(descriptor, command, argument);
}
