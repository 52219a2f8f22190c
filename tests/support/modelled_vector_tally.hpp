// The vector kernel compiled against the portable model of its
// instructions (avx512_model.hpp), for the tests: it runs on any processor
// and counts as the processor's kernel does. One source file per processor
// family, chosen by CMake, as the kernel's own.
#pragma once

#include "stats/scan/tally.hpp"

// The modelled kernel, or null where the build has no vector kernel to
// model.
vector_tally_function modelled_vector_tally() noexcept;
