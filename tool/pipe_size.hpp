// How far a pipe on standard input is raised.
#pragma once

// A Linux pipe holds 64 KiB unless it is raised, and its writer and its
// reader then wake each other for every 64 KiB, which costs far more than
// counting them where a switch of context is dear, as in a virtual machine.
// So a pipe of `current` bytes is raised towards `largest`, the largest
// size the system allows: `try_size(size)` asks for a size and says whether
// the system took it; where it refuses (as once a user's pipes hold too
// much), half the size is tried, and so on while above `current`. The pipe
// is never lowered, and where its size is not known (`current` 0 or less)
// it stays as it was. Returns the size it is left with.
template <typename size_setter>
int raised_pipe_size(int current, int largest, size_setter try_size) {
    for (int size = largest; current > 0 && size > current; size /= 2) {
        if (try_size(size)) {
            return size;
        }
    }
    return current;
}
