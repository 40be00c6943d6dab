// Natural cubic splines (second derivative 0 at both ends) through n points, as the
// linearization fits them: SplineCoefficients stores one sixth of each second derivative,
// SplineValue evaluates the segment that holds the argument and extrapolates with the first or
// last segment outside the points. No Windows headers.
#pragma once

#include <cstdint>

// 0, or -1 (coefficients all 0) when fewer than two points are given, an x difference or a
// pivot is below 1e-20, or a value is not a finite number.
int SplineCoefficients(uint32_t n, const double* x, const double* y, double* coefficients);
double SplineValue(double x, uint32_t n, const double* xs, const double* ys,
                   const double* coefficients);
