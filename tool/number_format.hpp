// The report's number format, produced by the tool itself so that every
// build and runtime prints the same text.
#pragma once

#include <string>

// `value` with 6 significant digits as printf's %g would write it, except
// that the 17-digit decimal form is rounded half up at the sixth digit and
// the exponent has at least three digits: 2.13742e-005, 0.918296, 8, 0.
std::string format_entropy(double value);
