// The natural logarithm of the entropy estimate: correctly rounded, so that
// every build and runtime gives the same bits.
#pragma once

// ln(x) rounded to the nearest double, for every positive finite x; ln(1)
// is +0. Also ln(+inf) = +inf, ln(0) = -inf, and NaN for NaN or x < 0.
double natural_log(double x);

// The same, by the exact path alone, for every positive finite x: what
// natural_log falls back on where its fast path cannot decide the rounding.
// Slow; for tests.
double natural_log_exact(double x);
