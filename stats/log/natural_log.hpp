// The natural logarithm of the entropy estimate: correctly rounded, so that
// every build and runtime gives the same bits.
#pragma once

// ln(x) rounded to the nearest double, for every positive finite x; ln(1)
// is +0. Also ln(+inf) = +inf, ln(0) = -inf, and NaN for NaN or x < 0.
double natural_log(double x);

