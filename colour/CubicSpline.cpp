// Natural cubic spline: tridiagonal solve by forward elimination and back substitution.
#include "colour/CubicSpline.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kTiny = 1e-20;

int Fail(uint32_t n, double* coefficients) {
    for (uint32_t i = 0; i < n; ++i)
        coefficients[i] = 0.0;
    return -1;
}

} // namespace

int SplineCoefficients(uint32_t n, const double* x, const double* y, double* coefficients) {
    if (coefficients == nullptr)
        return -1;
    for (uint32_t i = 0; i < n; ++i)
        coefficients[i] = 0.0;
    if (n < 2 || x == nullptr || y == nullptr)
        return -1;
    for (uint32_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            return -1;
    for (uint32_t i = 0; i + 1 < n; ++i)
        if (!(x[i + 1] - x[i] >= kTiny))
            return -1;
    if (n == 2)
        return 0; // a straight line: both ends carry no curvature

    // Unknowns m[1..n-2] (one sixth of the second derivatives); m[0] = m[n-1] = 0:
    //   h[i-1] m[i-1] + 2 (h[i-1] + h[i]) m[i] + h[i] m[i+1] = s[i] - s[i-1]
    // with h the widths and s the slopes of the segments.
    std::vector<double> diag(n, 0.0), rhs(n, 0.0);
    for (uint32_t i = 1; i + 1 < n; ++i) {
        const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
        diag[i] = 2.0 * (h0 + h1);
        rhs[i] = (y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0;
    }
    for (uint32_t i = 2; i + 1 < n; ++i) {
        if (!(diag[i - 1] >= kTiny))
            return Fail(n, coefficients);
        const double factor = (x[i] - x[i - 1]) / diag[i - 1];
        diag[i] -= factor * (x[i] - x[i - 1]);
        rhs[i] -= factor * rhs[i - 1];
    }
    if (!(diag[n - 2] >= kTiny))
        return Fail(n, coefficients);
    for (uint32_t i = n - 2; i >= 1; --i) {
        const double next = (i + 2 < n) ? coefficients[i + 1] * (x[i + 1] - x[i]) : 0.0;
        coefficients[i] = (rhs[i] - next) / diag[i];
    }
    for (uint32_t i = 0; i < n; ++i)
        if (!std::isfinite(coefficients[i]))
            return Fail(n, coefficients);
    return 0;
}

double SplineValue(double x, uint32_t n, const double* xs, const double* ys,
                   const double* coefficients) {
    if (n == 0)
        return 0.0;
    if (n == 1)
        return ys[0];
    // The first point whose x is not below the argument.
    uint32_t lo = 0, hi = n - 1;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (x > xs[mid])
            lo = mid + 1;
        else
            hi = mid;
    }
    const uint32_t s = lo > 0 ? lo - 1 : 0;
    const double h = xs[s + 1] - xs[s];
    const double y0 = ys[s], y1 = ys[s + 1];
    if (!(h >= kTiny))
        return y0;
    const double m0 = coefficients[s], m1 = coefficients[s + 1];
    const double t = x - xs[s];
    return y0 + t * ((y1 - y0) / h - (2.0 * m0 + m1) * h) + 3.0 * m0 * t * t +
           (m1 - m0) * t * t * t / h;
}
