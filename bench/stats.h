// SPDX-License-Identifier: BSD-2-Clause
// Summaries of repeated measurements.
#pragma once

#include <vector>

// The median (the mean of the two middle values for an even count); 0 when empty.
double Median(std::vector<double> values);
// (largest - smallest) / median: how far the rounds of one measurement spread.
double RelativeSpread(const std::vector<double>& values);
