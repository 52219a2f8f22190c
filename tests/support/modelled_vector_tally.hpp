// The vector kernel compiled against the model of its instructions
// (avx512_model.hpp), for the tests: it runs on any x86 processor and
// counts as the processor's kernel does. Only x86 builds have it: the
// kernel moves the host's 32-bit counters through vectors of bytes, which a
// big-endian host would see byte-swapped. One source file per processor
// family, chosen by CMake, as the kernel's own.
#pragma once

#include "stats/scan/tally.hpp"

// The modelled kernel, or null where the build has no vector kernel to
// model.
vector_tally_function modelled_vector_tally() noexcept;
