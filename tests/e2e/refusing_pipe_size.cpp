// Preloaded into the program by the end-to-end group "pipes": refuses every
// change of a pipe's size with EPERM, as Linux does once a user's pipes
// hold more than their share, and passes every other fcntl through.
#include <cerrno>
#include <cstdarg>

#include <dlfcn.h>
#include <fcntl.h>

// The third argument, where there is one, is an int or a pointer, which the
// calling convention passes alike.
extern "C" int fcntl(int descriptor, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    if (command == F_SETPIPE_SZ) {
        errno = EPERM;
        return -1;
    }
    using fcntl_function = int (*)(int, int, ...);
    static const auto real = reinterpret_cast<fcntl_function>(dlsym(RTLD_NEXT, "fcntl"));
    return real(descriptor, command, argument);
}
