// Processors without a vector count of their own count in the table layouts.
#include "stats/scan/vector_tally.hpp"

vector_tally_function vector_tally_here() noexcept {
    return nullptr;
}
