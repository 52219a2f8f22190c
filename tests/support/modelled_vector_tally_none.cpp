// Processors without a vector kernel have none to model.
#include "modelled_vector_tally.hpp"

vector_tally_function modelled_vector_tally() noexcept {
    return nullptr;
}

vector_tally_function modelled_other_vector_tally() noexcept {
    return nullptr;
}
