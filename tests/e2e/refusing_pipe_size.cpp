// Preloaded into the program by the end-to-end group "pipes": refuses every
// change of a pipe's size with EPERM, as Linux does once a user's pipes
// hold more than their share, and passes every other fcntl through.
#include <cerrno>
#include <cstdarg>

#include <dlfcn.h>
#include <fcntl.h>

namespace {

using fcntl_function = int (*)(int, int, ...);

int refuse_or_pass(const char* name, int descriptor, int command, void* argument) {
    if (command == F_SETPIPE_SZ) {
        errno = EPERM;
        return -1;
    }
    const auto real = reinterpret_cast<fcntl_function>(dlsym(RTLD_NEXT, name));
    return real(descriptor, command, argument);
}

}  // namespace

// The third argument, where there is one, is an int or a pointer, which the
// calling convention passes alike.
extern "C" int fcntl(int descriptor, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    return refuse_or_pass("fcntl", descriptor, command, argument);
}

extern "C" int fcntl64(int descriptor, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    return refuse_or_pass("fcntl64", descriptor, command, argument);
}
