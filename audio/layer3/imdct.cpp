// SPDX-License-Identifier: BSD-2-Clause
// The two IMDCT kernels of the hybrid filterbank in their fast forms. The
// long kernel's outputs carry a known factor per position that the window
// tables undo; the short kernel applies its window in its final multipliers.
#include "audio/layer3/hybrid_filterbank.h"

namespace {

// 2 cos(k pi / 18).
constexpr double c1 = 1.9696155, c2 = 1.8793852, r3 = 1.7320508, c4 = 1.5320889, c5 = 1.2855753,
                 c7 = 0.6840403, c8 = 0.34729636;
// 1 / (2 cos((2j + 1) pi / 36)).
constexpr double t0 = 0.5019099, t1 = 0.5176381, t2 = 0.55168897, t3 = 0.61038727, t4 = 0.70710677,
                 t5 = 0.8717234, t6 = 1.1831008, t7 = 1.9318516, t8 = 5.7368565;

// The nine-point transform of one half (the even or the odd inputs).
struct Half {
    double a, b, c, d, g, h, i, j, m;
};

Half NinePoint(const double* z) {
    Half r;
    const double s3 = r3 * z[3];
    r.a = s3 + c1 * z[1] + c5 * z[5] + c7 * z[7];
    r.b = 2 * z[0] + z[6] + c2 * z[2] + c4 * z[4] + c8 * z[8];
    r.c = r3 * (z[1] - z[5] - z[7]);
    r.d = 2 * z[0] - 2 * z[6] - (z[8] + z[4] - z[2]);
    r.g = c5 * z[1] - s3 - c7 * z[5] + c1 * z[7];
    r.h = 2 * z[0] + z[6] - c8 * z[2] - c2 * z[4] + c4 * z[8];
    r.i = c7 * z[1] - s3 + c1 * z[5] - c5 * z[7];
    r.j = 2 * z[0] + z[6] - c4 * z[2] + c8 * z[4] - c2 * z[8];
    r.m = z[0] + z[4] + z[8] - z[2] - z[6];
    return r;
}

inline void Put(float* y, int p, int q, double v) {
    y[p] = y[q] = float(v);
}

} // namespace

void Imdct36(float* x, float* y) {
    for (int i = 17; i >= 1; i--) x[i] = float(double(x[i]) + x[i - 1]);
    for (int i = 17; i >= 3; i -= 2) x[i] = float(double(x[i]) + x[i - 2]);
    double even[9], odd[9];
    for (int k = 0; k < 9; k++) {
        even[k] = x[2 * k];
        odd[k] = x[2 * k + 1];
    }
    const Half e = NinePoint(even);
    const Half o = NinePoint(odd);
    // The butterflies: pair k of the halves' values gives, from their sum
    // with twiddle t[k], outputs 26 - k, 27 + k and 8 - k, 9 + k, from their
    // difference with t[8 - k] outputs 18 + k, 35 - k and k, 17 - k; the
    // middle values give 22, 31 and 4, 13.
    const double t[9] = {t0, t1, t2, t3, t4, t5, t6, t7, t8};
    const double ep[4][2] = {{e.a, e.b}, {e.c, e.d}, {e.g, e.h}, {e.i, e.j}};
    const double op[4][2] = {{o.a, o.b}, {o.c, o.d}, {o.g, o.h}, {o.i, o.j}};
    for (int k = 0; k < 4; k++) {
        double v = ep[k][0] + ep[k][1], u = t[k] * (op[k][0] + op[k][1]);
        Put(y, 26 - k, 27 + k, v + u), Put(y, 8 - k, 9 + k, v - u);
        v = ep[k][1] - ep[k][0], u = t[8 - k] * (op[k][1] - op[k][0]);
        Put(y, 18 + k, 35 - k, v + u), Put(y, k, 17 - k, v - u);
    }
    const double u = t4 * o.m;
    Put(y, 22, 31, e.m + u), Put(y, 4, 13, e.m - u);
}

void Imdct12(const float* x, float* z) {
    // Each window adds onto the six outputs that the window before set, as
    // stored: in single precision. The carried values go through memory that
    // the optimiser must not look through: GCC 12's SLP vectoriser at -O3 on
    // x86-64 otherwise adds the unrounded products, and the two platforms'
    // PCM would differ.
    volatile float carry[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 6; i++) z[i] = 0.0f;
    for (int w = 0; w < 3; w++) {
        const float* in = x + 6 * w;
        const double x0 = in[0], x1 = in[1], x2 = in[2], x3 = in[3], x4 = in[4], x5 = in[5];

        const double c = (x1 + x2) * 0.866025403;
        const double g = x3 + x4;
        const double h = x0 + 0.5 * g;
        const double f = (x2 + x3) + (x4 + x5);
        const double a = x0 + x1;
        const double b = (a + x2 + x3) * 0.866025403;

        const double l = (0.5 * f + a + b) * 0.51763809;
        const double u1 = c + h - l, v1 = c + h + l;
        const double m = (a - f) * 0.707106781;
        const double u2 = x0 - g - m, v2 = x0 - g + m;
        const double h2 = h - c;
        const double f2 = (0.5 * f + a - b) * 1.931851653;
        const double u3 = h2 - f2, v3 = h2 + f2;

        float first[6], second[6];
        first[0] = float(carry[0] + 0.10720636 * u3);
        first[1] = float(carry[1] + 0.5 * u2);
        first[2] = float(carry[2] + 2.3319511 * u1);
        first[3] = float(carry[3] + -3.039058 * u1);
        first[4] = float(carry[4] + -1.2071068 * u2);
        first[5] = float(carry[5] + -0.8143131 * u3);
        second[0] = float(-0.62484443 * v3);
        second[1] = float(-0.5 * v2);
        second[2] = float(-0.40009958 * v1);
        second[3] = float(-0.3070072 * v1);
        second[4] = float(-0.20710678 * v2);
        second[5] = float(-0.08226233 * v3);

        float* out = z + 6 + 6 * w;
        for (int i = 0; i < 6; i++) {
            out[i] = first[i];
            carry[i] = second[i];
        }
    }
    for (int i = 0; i < 6; i++) z[24 + i] = carry[i];
    for (int i = 30; i < 36; i++) z[i] = 0.0f;
}
