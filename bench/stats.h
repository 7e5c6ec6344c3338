// SPDX-License-Identifier: BSD-2-Clause
// Summaries of repeated measurements.
#pragma once

#include <vector>

// The q-quantile (0 <= q <= 1), interpolated between neighbours; 0 when empty.
double Quantile(std::vector<double> values, double q);
inline double Median(const std::vector<double>& values) {
    return Quantile(values, 0.5);
}
// The interquartile range over the median: how widely the rounds of one
// measurement spread, unmoved by a single outlier.
double RelativeSpread(const std::vector<double>& values);
