// SPDX-License-Identifier: BSD-2-Clause
// Table set-up of the requantisation and the hybrid filterbank, and their
// kernel table, run once per process.
#include "audio/layer3/layer3_tables.h"

#include <cmath>
#include <mutex>

#include "audio/decoder/decoder_tables.h"
#include "audio/layer3/layer3.h"
#include "audio/layer3/layer3_kernels.h"

namespace {

// Fills the tables that requantisation and the hybrid filterbank multiply by, and sets up the
// kernel table for the chosen CPU level. The storage is writable only here; other code reads it
// through the const references and the centred pointer below. Those are bound from the start, but
// the float tables hold zeros until InitLayer3Tables has run, so it must come before any decoding.
float g_quarterPowers[16];
float g_sixteenPowers[33];
float g_powerFourThirds[2 * kPowerTableLimit + 1];
float g_longWindows[4][36];
float g_imdctScale[36];
Layer3Kernels g_layer3;

constexpr double kPi = 3.14159265358979323846;
constexpr double kPi36 = 0.0872664625997164739;
constexpr double kPi12 = 0.2617993877991494;

void FillPowers() {
    double q = 1.0;
    for (int i = 0; i < 16; i++) {
        g_quarterPowers[i] = float(q);
        q *= 1.189207115002721;
    }
    // Exact powers of two, outward from 16^0.
    double up = 1.0, down = 1.0;
    g_sixteenPowers[16] = 1.0f;
    for (int k = 1; k <= 16; k++) {
        up *= 16.0;
        down *= 0.0625;
        g_sixteenPowers[16 + k] = float(up);
        g_sixteenPowers[16 - k] = float(down);
    }
    // The exponent is 4/3 rounded to single precision and widened.
    const double exponent = double(4.0f / 3.0f);
    // Both signs are stored so that a signed value can index the table directly: -8 sits at 8211 -
    // 8 = 8203 and holds -16 units, near enough.
    for (int i = 0; i <= kPowerTableLimit; i++) {
        double p = std::pow(double(i), exponent) * kSubbandSampleUnit;
        g_powerFourThirds[kPowerTableLimit + i] = float(p);
        g_powerFourThirds[kPowerTableLimit - i] = float(-p);
    }
}

void FillWindows() {
    for (int i = 0; i < 36; i++) {
        // 2 * i + 19 is odd, so the cosine is never 0. It is negative from i = 9 on, and so is the
        // scale.
        double s = 0.25 / std::cos((2 * i + 19) * kPi / 72.0);
        if (i == 4 || i == 13 || i == 22 || i == 31) s *= 2.0;
        g_imdctScale[i] = float(s);
    }
    for (int i = 0; i < 36; i++) {
        const double s = g_imdctScale[i];
        const float normal = float(std::sin((i + 0.5) * kPi36) * s);
        g_longWindows[0][i] = normal;
        g_longWindows[2][i] = 0.0f;

        // Long rise, flat top over 18..23, then the falling half of the short window over 24..29,
        // to overlap with a short block.
        float start;
        if (i < 18)
            start = normal;
        else if (i < 24)
            start = float(s);
        else if (i < 30)
            start = float(std::sin((i - 18 + 0.5) * kPi12) * s);
        else
            start = 0.0f;
        g_longWindows[1][i] = start;

        // The start shape reversed in time, to overlap with a short block before it.
        float stop;
        if (i < 6)
            stop = 0.0f;
        else if (i < 12)
            stop = float(std::sin((i - 6 + 0.5) * kPi12) * s);
        else if (i < 18)
            stop = float(s);
        else
            stop = normal;
        g_longWindows[3][i] = stop;
    }
}

void FillAll() {
    FillPowers();
    FillWindows();
    InitLayer3Kernels(&g_layer3, ChosenCpuLevel());
}

} // namespace

const float (&QuarterPowers)[16] = g_quarterPowers;
const float (&SixteenPowers)[33] = g_sixteenPowers;
const float* const PowerFourThirds = g_powerFourThirds + kPowerTableLimit;
const float (&LongWindows)[4][36] = g_longWindows;
const float (&ImdctScale)[36] = g_imdctScale;
const Layer3Kernels& Layer3 = g_layer3;

// With ca * (a + b) computed once, cs * a - ca * b and cs * b + ca * a take three multiplications
// instead of four.
const float AntialiasCa[8] = {-0.51449573f,  -0.47173196f,  -0.31337744f,  -0.1819132f,
                              -0.094574191f, -0.040965583f, -0.014198569f, -0.0036999746f};
const float AntialiasCsMinusCa[8] = {1.37198865f, 1.35347402f, 1.26300609f, 1.16522777f,
                                     1.09009206f, 1.04012609f, 1.01409781f, 1.0036931f};
const float AntialiasCsPlusCa[8] = {0.34299719f, 0.41001004f, 0.63625121f, 0.80140138f,
                                    0.90094358f, 0.95819503f, 0.98570067f, 0.99629319f};

void InitLayer3Tables() {
    // Concurrent first callers wait here until the tables are complete; later calls do nothing.
    static std::once_flag filled;
    std::call_once(filled, FillAll);
}
