// The vector layout on x86: the kernel compiled for AVX-512 by function
// attributes alone, so that the rest of the program keeps the baseline
// instruction set and one program serves every processor; used only where
// the processor and the operating system's saving of the vector and mask
// state allow.
#include <immintrin.h>

#include "stats/scan/tally.hpp"
#include "stats/scan/vector_extensions_x86.hpp"
#include "stats/scan/vector_tally.hpp"

#define VECTOR_KERNEL VECTOR_EXTENSIONS_TARGET

#include "stats/scan/vector_kernel_x86.inc"

vector_tally_function vector_tally_here() noexcept {
    __builtin_cpu_init();
// NOLINTBEGIN(cppcoreguidelines-macro-usage): the list's names, each as its literal
#define VECTOR_EXTENSION_SUPPORTED(name) __builtin_cpu_supports(#name)
#define VECTOR_EXTENSION_ALSO_SUPPORTED(name) &&__builtin_cpu_supports(#name)
// NOLINTEND(cppcoreguidelines-macro-usage)
    const bool runs = VECTOR_EXTENSIONS(VECTOR_EXTENSION_SUPPORTED, VECTOR_EXTENSION_ALSO_SUPPORTED);
#undef VECTOR_EXTENSION_SUPPORTED
#undef VECTOR_EXTENSION_ALSO_SUPPORTED
    return runs ? vector_tally : nullptr;
}
