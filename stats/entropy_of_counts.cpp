#include <cstdint>
#include <stdexcept>

#include "stats/double_evaluation.hpp"  // IWYU pragma: keep (the guard of the arithmetic)
#include "stats/log/natural_log.hpp"
#include "stats/stats.hpp"

double entropy_of_counts(const byte_counts& counts, stream_size total) {
    const double ln2 = natural_log(2.0);
    const auto total_bytes = static_cast<double>(total);
    double sum = +0.0;
    // Ascending byte value and the order of operations in each term fix the
    // result to the last bit.
    for (const std::uint32_t count : counts) {
        if (count == 0) {
            continue;
        }
        const double probability = static_cast<double>(count) / total_bytes;
        if (probability <= 0.0) {
            throw std::runtime_error("Probability is non-positive");
        }
        const double term = natural_log(probability) / ln2 * probability;
        sum = sum - term;
    }
    return sum;
}
