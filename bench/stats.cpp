// SPDX-License-Identifier: BSD-2-Clause
#include "bench/stats.h"

#include <algorithm>

// Sorts its own copy of the measurements to interpolate quantiles, on which the relative spread is
// built.
double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // For 1, 2, 3, 10 and q = 0.75, at is 2.25, so the result is 3 + 0.25 * (10 - 3) = 4.75.
    const double at = q * double(values.size() - 1);
    const size_t below = size_t(at);
    if (below + 1 >= values.size()) return values.back();
    return values[below] + (at - double(below)) * (values[below + 1] - values[below]);
}

double RelativeSpread(const std::vector<double>& values) {
    const double median = Median(values);
    if (values.size() < 2 || median <= 0) return 0;
    return (Quantile(values, 0.75) - Quantile(values, 0.25)) / median;
}
