// SPDX-License-Identifier: BSD-2-Clause
// The C kernels of the fixed-point synthesis, and the exact matrixing that
// the packed kernels fall back to.
//
// The matrixing works on 16-bit values wherever they fit: the packed path
// holds the mirrored sums and differences, the stage-one products and the
// stage-two sums in 16-bit lanes with saturating adds and keeps the low half
// of the products. Loud blocks leave that range (b[15] from a mirrored
// difference of 3216 in Q14 on, the stage-two sums on full-scale material),
// and a wrapped or saturated value there spoils the whole block, sometimes
// flipping its sign. So the matrixing here computes every stage exactly, in
// 64 bits, with the same roundings and shifts (FixedMatrixWide, which the
// full-width synthesis also uses for samples beyond 16 bits).
//
// Where every stage-one and stage-two value fits 16 bits this is bit for bit
// the 16-bit arithmetic: its saturations and wraps do nothing then, and the
// pair sums of stage three (two products of 16-bit values) fit 32 bits, with
// one exception, a pair of -32768 against the -32768 of the first even row,
// whose 2^31 the 32-bit pair sum would wrap; the packed path treats that pair
// as out of range too. The stage-four sums stay below 2^28 then, so their
// 32-bit wrap does nothing either.
//
// Stage four saturates Y to 16 bits, and everything after it (the ring store
// with its saturating negation, the windowing with its 32-bit wraps, the
// final saturation) spells out what the packed path gets from its
// instructions. A block whose Y saturates, or whose ring would hold the
// saturated negation of -32768, does not fit the ring: the kernels stop its
// channel there and the caller goes on at full width
// (synthesis_fixed_full_width.cpp). The window's pair sums never wrap
// (|W| <= 18760, so two products of 16-bit ring values stay below 2^31).
#include "audio/decoder/synthesis/synthesis_fixed_kernels.h"

namespace {

int32_t Saturate16(int64_t v) {
    return v > 32767 ? 32767 : v < -32768 ? -32768 : int32_t(v);
}

// The low 32 bits as a signed value.
int32_t Wrap32(int64_t v) {
    return int32_t(uint32_t(uint64_t(v)));
}

int32_t Add32(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) + uint32_t(b));
}

// Sum over the four pairs of (u[2p] m[2p] + u[2p+1] m[2p+1]) >> 6, exact.
int64_t PairedProduct(const int64_t* u, const int16_t* m) {
    int64_t sum = 0;
    for (int p = 0; p < 4; p++) sum += (u[2 * p] * m[2 * p] + u[2 * p + 1] * m[2 * p + 1]) >> 6;
    return sum;
}

// Stage four's rounding from Q23 back to Q14; beyond 32 bits only on input
// far outside the samples' range, and then kept to the 32-bit limits.
int32_t ToQ14(int64_t v) {
    const int64_t q = (v + 256) >> 9;
    return q > INT32_MAX ? INT32_MAX : q < INT32_MIN ? INT32_MIN : int32_t(q);
}

// The block's 64 ring values V[0..63] from Y, by the symmetries of the
// synthesis matrix. The negation saturates: a Y[16 + k] of -32768, where
// the sum left 16 bits downwards, gives +32767; kept to 16 bits it would be
// -32768 again, and loud blocks would come out of the windowing with their
// sign flipped.
void StoreRingValues(const int16_t* y, int16_t* v) {
    for (int k = 0; k < 16; k++) v[k] = int16_t(Saturate16(-int32_t(y[16 + k])));
    v[16] = 0;
    for (int m = 1; m < 16; m++) v[32 - m] = y[16 + m];
    v[32] = y[16];
    for (int m = 0; m < 16; m++) v[48 + m] = y[m];
    for (int m = 1; m < 16; m++) v[48 - m] = y[m];
}

} // namespace

int FixedStageShift(int i) {
    return i < 8 ? 15 : i < 12 ? 14 : 13;
}

int FixedWindowShift(int r) {
    return r == 3 || r == 4 ? 7 : 9;
}

int FixedWindowPair(int r, int i) {
    return 2 * (64 * (i >> 3) + 8 * r + (i & 7));
}

void FixedMatrixWide(const int32_t x[32], int32_t y[32]) {
    // Stage one: mirrored sums, and differences times 1 / (2 cos((2i + 1) pi / 64)).
    int64_t a[16], b[16];
    for (int i = 0; i < 16; i++) {
        a[i] = int64_t(x[i]) + x[31 - i];
        const int64_t d = int64_t(x[i]) - x[31 - i];
        const int shift = FixedStageShift(i);
        b[i] = (d * FixedStage.multiplier[i] + (1 << (shift - 1))) >> shift;
        if (i == 15) b[i] *= 3;
    }

    // Stage two: the same split once more.
    int64_t e[8], f[8], g[8], h[8];
    for (int i = 0; i < 8; i++) {
        e[i] = a[i] + a[15 - i];
        f[i] = a[i] - a[15 - i];
        g[i] = b[i] + b[15 - i];
        h[i] = b[i] - b[15 - i];
    }

    // Stage three: four 8-point transforms as matrix products.
    int64_t se[8], sf[8], sg[9], sh[8];
    for (int n = 0; n < 8; n++) {
        se[n] = PairedProduct(e, FixedStage.even[n]);
        sf[n] = PairedProduct(f, FixedStage.odd[n]);
        sg[n] = PairedProduct(g, FixedStage.even[n]);
        sh[n] = PairedProduct(h, FixedStage.odd[n]);
    }
    sg[8] = 0;

    // Stage four: recombination, back to Q14 with rounding.
    for (int n = 0; n < 8; n++) {
        y[4 * n] = ToQ14(se[n]);
        y[4 * n + 2] = ToQ14(sf[n]);
        y[4 * n + 1] = ToQ14(sh[n] + sg[n]);
        y[4 * n + 3] = ToQ14(sh[n] + sg[n + 1]);
    }
}

bool FixedMatrixExact(const int16_t x[32], int16_t y[32]) {
    int32_t wide[32], full[32];
    for (int n = 0; n < 32; n++) wide[n] = x[n];
    FixedMatrixWide(wide, full);
    bool fits = true;
    for (int m = 0; m < 32; m++) {
        y[m] = int16_t(Saturate16(full[m]));
        fits = fits && y[m] == full[m] && (m < 16 || full[m] != -32768);
    }
    return fits;
}

namespace {

// One block of a channel from its Y: the ring values at ring + o, the PCM
// windowed from o.
void StoreAndWindow(const int16_t* y, int16_t* ring, int o, int16_t* out) {
    StoreRingValues(y, ring + o);
    for (int i = 0; i < 32; i++) {
        int32_t acc = 0;
        for (int r = 0; r < 8; r++) {
            const int16_t* w = FixedWindow + FixedWindowPair(r, i);
            int64_t pair = int64_t(w[0]) * ring[(o + 128 * r + i) & 1023] +
                           int64_t(w[1]) * ring[(o + 128 * r + 96 + i) & 1023];
            acc = Add32(acc, Wrap32(pair) >> FixedWindowShift(r));
        }
        out[i] = int16_t(Saturate16(Add32(acc, 32) >> 6));
    }
}

} // namespace

uint64_t FixedSynthesizeC(const FixedSynthesisChannel* channels, int32_t count, int32_t n) {
    uint64_t saturated = 0;
    for (int32_t c = 0; c < count; c++) {
        const FixedSynthesisChannel& ch = channels[c];
        for (int32_t b = 0; b < n; b++) {
            int16_t y[32];
            if (!FixedMatrixExact(ch.x + 32 * b, y)) {
                saturated |= uint64_t(1) << (32 * c + b);
                break;
            }
            StoreAndWindow(y, ch.ring, (ch.offset - 64 * b) & 1023, ch.out + 32 * b);
        }
    }
    return saturated;
}

namespace {

// 1.5 x 2^52: added in double, it leaves a value below 2^51 rounded to an
// integer, ties to even under the default rounding mode; subtracting it
// again is exact.
constexpr double kRoundingMagic = 6755399441055744.0;

} // namespace

int16_t ToQ14Sample(float value) {
    if (value >= 32767.0f) return 32767;
    if (value <= -32768.0f) return -32768;
    if (value != value) return 0; // NaN from damaged input
    return int16_t((double(value) + kRoundingMagic) - kRoundingMagic);
}

int32_t ToWideQ14Sample(float value) {
    constexpr float kLimit = float(kFixedWideSampleLimit);
    if (value >= kLimit) return kFixedWideSampleLimit;
    if (value <= -kLimit) return -kFixedWideSampleLimit;
    if (value != value) return 0;
    return int32_t((double(value) + kRoundingMagic) - kRoundingMagic);
}

uint32_t FixedRowsAtLimit(const int16_t* q14, int32_t rows) {
    uint32_t beyond = 0;
    for (int32_t r = 0; r < rows; r++)
        for (int n = 0; n < 32; n++)
            if (q14[32 * r + n] == 32767 || q14[32 * r + n] == -32768) beyond |= uint32_t(1) << r;
    return beyond;
}

uint32_t FixedToQ14C(const float* in, int32_t stride, int32_t rows, int32_t count, int16_t* out) {
    uint32_t beyond = 0;
    for (int32_t r = 0; r < rows; r++, in += stride, out += 32) {
        for (int n = 0; n < 32; n++) {
            out[n] = n < count ? ToQ14Sample(in[n]) : 0;
            if (out[n] == 32767 || out[n] == -32768) beyond |= uint32_t(1) << r;
        }
    }
    return beyond;
}

void FixedInterleaveC(const int16_t* left, const int16_t* right, int32_t n, int16_t* out) {
    for (int32_t j = 0; j < n; j++) {
        out[2 * j] = left[j];
        out[2 * j + 1] = right[j];
    }
}
