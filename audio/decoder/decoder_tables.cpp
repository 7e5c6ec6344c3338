// SPDX-License-Identifier: BSD-2-Clause
#include "audio/decoder/decoder_tables.h"

#include <cmath>

namespace {

float g_scaleFactorTable[64];

} // namespace

const float (&ScaleFactorTable)[64] = g_scaleFactorTable;

void BuildScaleFactorTable() {
    // Three steps halve the factor: before the unit, i = 0 gives 2, i = 3 gives 1, i = 6 gives
    // 0.5.
    for (int i = 0; i < 64; i++)
        g_scaleFactorTable[i] =
            float(std::pow(2.0, 1.0 - i * 0.3333333333333333) * kSubbandSampleUnit);
}
