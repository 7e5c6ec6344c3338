// SPDX-License-Identifier: BSD-2-Clause
#include "bench/stats.h"

#include <algorithm>

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double RelativeSpread(const std::vector<double>& values) {
    const double median = Median(values);
    if (values.size() < 2 || median <= 0) return 0;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return (*hi - *lo) / median;
}
