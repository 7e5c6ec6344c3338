// SPDX-License-Identifier: BSD-2-Clause
// The matrixing of the polyphase synthesis as a fast 32-point DCT: X[0..31],
// from which RingValuesFromMatrix makes the ring values
// V[k] = sum over n of cos((16 + k)(2n + 1) pi / 64) S[n], k = 0..63.
// Arithmetic in double precision; every value stored back into x or into the
// output is rounded to single precision. This is the C reference of the
// matrixing kernels.
#include "audio/decoder/synthesis/subband_dct32_constants.h"
#include "audio/decoder/synthesis/synthesis_float.h"

namespace {

using namespace dct32;

// Two butterfly levels: 32 values to four blocks of eight.
void ButterflyStage(float* x) {
    for (int k = 0; k < 4; k++) {
        double a = double(x[k]) + x[31 - k], p = (double(x[k]) - x[31 - k]) * kC64[k];
        double b = double(x[15 - k]) + x[16 + k],
               q = (double(x[15 - k]) - x[16 + k]) * kC64[15 - k];
        double c = double(x[7 - k]) + x[24 + k], r = (double(x[7 - k]) - x[24 + k]) * kC64[7 - k];
        double d = double(x[8 + k]) + x[23 - k], s = (double(x[8 + k]) - x[23 - k]) * kC64[8 + k];
        x[k] = float(a + b);
        x[8 + k] = float((a - b) * kC32[k]);
        x[7 - k] = float(c + d);
        x[15 - k] = float((c - d) * kC32[7 - k]);
        x[16 + k] = float(p + q);
        x[24 + k] = float((p - q) * kC32[k]);
        x[23 - k] = float(s + r);
        x[31 - k] = float((r - s) * kC32[7 - k]);
    }
}

// The four-point even part shared by both halves of the eight-point DCT.
struct Even4 {
    double y0, y2, y4, y6;
};
Even4 EvenPart(double e07, double e16, double e25, double e34) {
    double u = e07 - e34, w = e16 - e25, t = (u - w) * kQ;
    return {(e07 + e34) + (e16 + e25), w * kK3 + t, ((e07 + e34) - (e16 + e25)) * kR, u * kK1 + t};
}

void Dct8(float* y) {
    double e07 = double(y[0]) + y[7], e16 = double(y[1]) + y[6];
    double e25 = double(y[2]) + y[5], e34 = double(y[3]) + y[4];
    double o07 = (double(y[0]) - y[7]) * kC16[0], o16 = (double(y[1]) - y[6]) * kC16[1];
    double o25 = (double(y[2]) - y[5]) * kC16[2], o34 = (double(y[3]) - y[4]) * kC16[3];
    Even4 even = EvenPart(e07, e16, e25, e34);
    Even4 odd = EvenPart(o07, o16, o25, o34);
    y[0] = float(even.y0);
    y[2] = float(even.y2);
    y[4] = float(even.y4);
    y[6] = float(even.y6);
    y[1] = float(odd.y0 + odd.y2);
    y[3] = float(odd.y2 + odd.y4);
    y[5] = float(odd.y6 + odd.y4);
    y[7] = float(odd.y6);
}

// X[0..31], the unnormalised DCT-II of the 32 samples, each rounded to single
// precision.
void MatrixBlock(const float* in, float* out) {
    float x[32];
    for (int n = 0; n < 32; n++) x[n] = in[n];
    ButterflyStage(x);
    for (int block = 0; block < 32; block += 8) Dct8(x + block);

    // Recombination.
    double X[32];
    for (int m = 0; m < 8; m++) X[4 * m] = x[m];
    for (int m = 0; m < 7; m++) {
        X[4 * m + 2] = double(x[8 + m]) + x[9 + m];
        double pair = double(x[24 + m]) + x[25 + m];
        X[4 * m + 1] = x[16 + m] + pair;
        X[4 * m + 3] = pair + x[17 + m];
    }
    X[30] = x[15];
    X[29] = double(x[23]) + x[31];
    X[31] = x[31];
    for (int k = 0; k < 32; k++) out[k] = float(X[k]);
}

} // namespace

void MatrixBlocksC(const float* const* in, int32_t n, float* out) {
    for (int32_t b = 0; b < n; b++) MatrixBlock(in[b], out + 32 * b);
}
