// The vector layout on x86: the kernel compiled for AVX-512 by function
// attributes alone, so that the rest of the program keeps the baseline
// instruction set and one program serves every processor; used only where
// the processor and the operating system's saving of the vector and mask
// state allow.
#include <immintrin.h>

#include "stats/scan/vector_tally.hpp"

// The extensions the kernel's instructions need: byte masks and adds (BW),
// compress (VBMI2), byte permute (VBMI), the bit transpose (GFNI) and byte
// popcount (BITALG).
#define VECTOR_KERNEL __attribute__((target("popcnt,avx512f,avx512bw,avx512vbmi,avx512vbmi2,gfni,avx512bitalg")))

#include "stats/scan/vector_kernel_x86.inc"

vector_tally_function vector_tally_here() noexcept {
    __builtin_cpu_init();
    const bool runs = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("avx512f") &&
                      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
                      __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("gfni") &&
                      __builtin_cpu_supports("avx512bitalg");
    return runs ? vector_tally : nullptr;
}
