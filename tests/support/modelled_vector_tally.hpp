// The vector kernel compiled against the model of its instructions
// (avx512_model.hpp), for the tests: it runs on any x86 processor and
// counts as the processor's kernel does. Only x86 builds have it: the
// kernel moves the host's 32-bit counters through vectors of bytes, which a
// big-endian host would see byte-swapped. One source file per processor
// family, chosen by CMake, as the kernel's own.
#pragma once

#include "stats/scan/tally.hpp"

// The modelled kernel as this build's program runs it, or null where the
// build has no vector kernel to model.
vector_tally_function modelled_vector_tally() noexcept;

// The kernel's other order of binning and counting, which this build's
// program does not run (vector_kernel_x86.inc), so that every build tests
// both; null as above.
vector_tally_function modelled_other_vector_tally() noexcept;
