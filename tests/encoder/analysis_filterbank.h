// SPDX-License-Identifier: BSD-2-Clause
// The polyphase analysis filterbank of MPEG audio: 32 input samples in, one
// sample for each of the 32 subbands out.
#pragma once

#include <cstdint>

// Integer numerators of the 512 window coefficients; a coefficient is
// numerator / 2^21.
extern const int32_t kAnalysisWindowNumerators[512];

class AnalysisFilterbank {
  public:
    AnalysisFilterbank();
    // input: 32 new samples, oldest first, full scale 1.0. subbands: the 32
    // subband samples of this block, lowest band first.
    void Process(const double* input, double* subbands);

  private:
    double history_[512] = {}; // newest sample first
    double window_[512];
    double matrix_[32][64]; // cos((2i + 1)(k - 16) pi / 64)
};
