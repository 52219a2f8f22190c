#include "stats/log/natural_log.hpp"

#include <limits>

#include "stats/log/exact_natural_log.hpp"
#include "stats/log/fast_path.hpp"
#include "stats/log/reduction.hpp"

// The fast path (fast_path.hpp) gives ln(x) to a relative error below 2^-95
// (proofs/fast_path.g), and its result is kept when both ends of a bound
// above that error round to the same double. Otherwise the exact path, in
// fixed-point integers, decides (exact_natural_log.hpp).

double natural_log(double x) {
    if (!(x > 0.0)) {
        return x == 0.0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    }
    if (x == std::numeric_limits<double>::infinity()) {
        return x;
    }
    const reduced parts = reduce(x);
    if (parts.m == 1.0 && parts.exponent == 0) {
        return 0.0;
    }
    const fast_path_steps fast = fast_natural_log(parts.exponent, parts.m);
    const double high = fast.high;
    const double low = fast.low;

    // Kept where both ends of the acceptance bound round alike (fast_path.hpp).
    const double bound = (high < 0.0 ? -high : high) * acceptance_bound;
    const double below = high + (low - bound);
    if (below == high + (low + bound)) {
        return below;
    }
    return exact_natural_log(parts.exponent, parts.scaled);
}
