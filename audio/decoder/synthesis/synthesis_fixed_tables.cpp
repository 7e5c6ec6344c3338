// SPDX-License-Identifier: BSD-2-Clause
// Tables of the fixed-point synthesis: the pair-ordered 16-bit window and the
// matrixing constants, and the process's kernel table. Built once per
// process by InitDecoderTables.
#include <cmath>

#include "audio/decoder/synthesis/synthesis_fixed.h"
#include "audio/decoder/synthesis/synthesis_tables.h"

namespace {

float g_synthesisWindow[512];
alignas(64) int16_t g_fixedWindow[512];
alignas(64) int16_t g_fixedWindowLanes[512];
FixedStageConstants g_fixedStage;
FixedSynthesisKernels g_fixedSynthesis;

constexpr double kPi = 3.14159265358979323846;

// Q16 coefficient, or Q14 for rows 3 and 4 (rounded once more on the way).
int16_t QuantizeCoefficient(float d, int row) {
    // Adding 0.5 before the floor rounds halves upward for both signs. The Q16 result fits 16 bits
    // only for d from -0.5 up to just below 0.5.
    int32_t q = int32_t(std::floor(double(d) * 65536.0 + 0.5));
    // Q14 widens the range to about -2..2: d = 1.0 gives 65536, then (65536 + 2) >> 2 = 16384.
    if (row == 3 || row == 4) q = (q + 2) >> 2;
    return int16_t(q);
}

} // namespace

// Read-only views of the private tables, which hold zeros until InitSynthesisTables has run.
const float (&SynthesisWindow)[512] = g_synthesisWindow;
const int16_t (&FixedWindow)[512] = g_fixedWindow;
const int16_t (&FixedWindowLanes)[512] = g_fixedWindowLanes;
const FixedStageConstants& FixedStage = g_fixedStage;
const FixedSynthesisKernels& FixedSynthesis = g_fixedSynthesis;

void BuildFixedWindow(const float* coefficients, int16_t* window) {
    for (int k = 0; k < 4; k++) {
        for (int r = 0; r < 8; r++) {
            for (int m = 0; m < 8; m++) {
                int i = 8 * k + m;
                // Each pair joins two coefficients 32 apart in the same row r, so both share one Q
                // format. For k = 1, r = 2, m = 3, coefficients 139 and 171 go to window[166] and
                // window[167].
                int16_t* pair = window + 2 * (64 * k + 8 * r + m);
                pair[0] = QuantizeCoefficient(coefficients[64 * r + i], r);
                pair[1] = QuantizeCoefficient(coefficients[64 * r + 32 + i], r);
            }
        }
    }
}

// Regroups the pairs so that the four k groups of one r and half h lie together, 16 pairs or 64
// bytes per run. For k = 3, r = 0, h = 1, m = 2, the pair moves from index 396 to 60.
void BuildFixedWindowLanes(const int16_t* window, int16_t* lanes) {
    for (int r = 0; r < 8; r++) {
        for (int h = 0; h < 2; h++) {
            for (int k = 0; k < 4; k++) {
                for (int m = 0; m < 4; m++) {
                    const int16_t* from = window + 2 * (64 * k + 8 * r + 4 * h + m);
                    int16_t* to = lanes + 2 * (32 * r + 16 * h + 4 * k + m);
                    to[0] = from[0];
                    to[1] = from[1];
                }
            }
        }
    }
}

void BuildFixedStageConstants(FixedStageConstants* constants) {
    for (int i = 0; i < 16; i++) {
        double scale = std::ldexp(1.0, FixedStageShift(i));
        // 1 / (2 cos(31 pi / 64)) is 10.19: a third of it fits 16 bits at 2^13.
        double divisor = i == 15 ? 6.0 : 2.0;
        // Entry 15 holds a third of its factor, so its user has to make up the remaining factor of
        // three.
        constants->multiplier[i] =
            int16_t(std::lround(scale / (divisor * std::cos((2 * i + 1) * kPi / 64.0))));
    }
    for (int n = 0; n < 8; n++) {
        for (int i = 0; i < 8; i++) {
            // Stored negated because row n = 0 has cosine 1: +32768 overflows int16_t, while
            // -32768 fits.
            constants->even[n][i] =
                int16_t(-std::lround(32768.0 * std::cos(n * (2 * i + 1) * kPi / 16.0)));
            constants->odd[n][i] =
                int16_t(-std::lround(32768.0 * std::cos((2 * n + 1) * (2 * i + 1) * kPi / 32.0)));
        }
    }
    for (int p = 0; p < 4; p++) {
        for (int n = 0; n < 8; n++) {
            for (int j = 0; j < 2; j++) {
                // Interleaves columns 2p and 2p + 1 over all eight rows: for p = 1, n = 3, entries
                // 6 and 7 are even[3][2] and even[3][3].
                constants->evenColumns[p][2 * n + j] = constants->even[n][2 * p + j];
                constants->oddColumns[p][2 * n + j] = constants->odd[n][2 * p + j];
            }
        }
    }
}

// This build's part of InitDecoderTables: SynthesisWindow stays unscaled.
void InitSynthesisTables(CpuLevel level) {
    for (int i = 0; i < 512; i++) g_synthesisWindow[i] = SynthesisWindowCoefficients[i];
    // The order matters: this reads the window copied above, and the lane table is then rearranged
    // from this result.
    BuildFixedWindow(g_synthesisWindow, g_fixedWindow);
    BuildFixedWindowLanes(g_fixedWindow, g_fixedWindowLanes);
    BuildFixedStageConstants(&g_fixedStage);
    InitFixedSynthesisKernels(&g_fixedSynthesis, level);
}
