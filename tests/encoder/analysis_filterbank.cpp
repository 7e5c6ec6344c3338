// SPDX-License-Identifier: BSD-2-Clause
#include "tests/encoder/analysis_filterbank.h"

#include <cmath>
#include <cstring>

// Turns every 32 input samples into one sample per subband. The constructor fills the window and
// cosine tables; Process then windows a 512-sample history, folds it and applies the matrix. The
// history carries over between calls, so each channel needs its own object, fed in time order.
AnalysisFilterbank::AnalysisFilterbank() {
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 512; i++) window_[i] = kAnalysisWindowNumerators[i] / 2097152.0;
    for (int i = 0; i < 32; i++)
        for (int k = 0; k < 64; k++) matrix_[i][k] = std::cos((2 * i + 1) * (k - 16) * pi / 64.0);
}

void AnalysisFilterbank::Process(const double* input, double* subbands) {
    // Shift the 32 new samples in; the last one read becomes history_[0].
    std::memmove(history_ + 32, history_, sizeof(double) * 480);
    for (int i = 0; i < 32; i++) history_[31 - i] = input[i];

    double partial[64];
    // Folds 512 products into 64 sums: partial[0] takes positions 0, 64 and so on to 448.
    for (int i = 0; i < 64; i++) {
        double sum = 0;
        for (int j = 0; j < 8; j++) sum += window_[i + 64 * j] * history_[i + 64 * j];
        partial[i] = sum;
    }
    for (int i = 0; i < 32; i++) {
        double sum = 0;
        for (int k = 0; k < 64; k++) sum += matrix_[i][k] * partial[k];
        subbands[i] = sum;
    }
}
