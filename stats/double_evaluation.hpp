// The estimate's last bits, and so its printed digits, rest on IEEE double
// arithmetic with every step rounded on its own, in the order written: the
// error-free sums and products of the logarithm are exact only then.
// stats/CMakeLists.txt sets the flags for that on every target; this stops a
// build whose compiler announces another arithmetic all the same.
// (Fused multiply-add and, with Clang, -fassociative-math and
// -freciprocal-math alone announce nothing: the stats.double_evaluation
// test reads the compile commands for those.)
#pragma once

#include <cfloat>

#if FLT_EVAL_METHOD != 0
#error "the estimate needs double evaluation (FLT_EVAL_METHOD 0): build with SSE2 arithmetic"
#endif

// -ffast-math and -Ofast: all of the modes below at once.
#if defined(__FAST_MATH__)
#error "the estimate needs exact IEEE double arithmetic: build without -ffast-math or -Ofast"
#endif

// Reassociation turns two_sum's error term, (a - (s - b')) + (b - b'), into 0.
#if defined(__ASSOCIATIVE_MATH__)
#error "the estimate needs operations in the order written: build without -fassociative-math or -funsafe-math-optimizations"
#endif

// x / y as x * (1 / y) rounds twice: the division of z loses its last bit.
#if defined(__RECIPROCAL_MATH__)
#error "the estimate needs correctly rounded division: build without -freciprocal-math or -funsafe-math-optimizations"
#endif

// The logarithm returns infinities and NaN at its edges, and tests for them.
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__ != 0
#error "the estimate needs infinities and NaN: build without -ffinite-math-only"
#endif
