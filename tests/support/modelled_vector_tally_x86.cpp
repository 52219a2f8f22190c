// The x86 kernel's own source, compiled against the model of its
// instructions: at the processor's baseline, with no attribute that would
// let the compiler use the instructions that it models.
#include "modelled_vector_tally.hpp"

#include "avx512_model.hpp"

// The kernel's unqualified names find the model's.
using namespace avx512_model;  // NOLINT(google-build-using-namespace)

#define VECTOR_KERNEL

#include "stats/scan/vector_kernel_x86.inc"

vector_tally_function modelled_vector_tally() noexcept {
    return vector_tally;
}

vector_tally_function modelled_other_vector_tally() noexcept {
    return vector_tally == binned_while_counted ? binned_then_counted : binned_while_counted;
}
