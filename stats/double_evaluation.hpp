// The estimate's last bits, and so its printed digits, rest on IEEE double
// arithmetic with every step rounded on its own: the error-free sums and
// products of the logarithm are exact only then. stats/CMakeLists.txt sets
// the flags for that on every target; this stops a build that evaluates in
// extended precision (x87 without SSE2) all the same.
#pragma once

#include <cfloat>

#if FLT_EVAL_METHOD != 0
#error "the estimate needs double evaluation (FLT_EVAL_METHOD 0): build with SSE2 arithmetic"
#endif
