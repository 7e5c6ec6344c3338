// Portable reference of the fixed-point block synthesis. It spells out every
// saturation, 16- and 32-bit wrap and arithmetic shift that the packed path
// gets from its instructions (pmaddwd, saturating adds and packs), so that
// the two can be compared bit for bit.
#include "audio/decoder/synthesis_fixed.h"
#include "audio/interface/stream.h"

namespace {

int32_t Saturate16(int32_t v) {
    return v > 32767 ? 32767 : v < -32768 ? -32768 : v;
}

// The low 16 bits as a signed value.
int32_t Wrap16(int32_t v) {
    return int16_t(uint16_t(uint32_t(v)));
}

// The low 32 bits as a signed value.
int32_t Wrap32(int64_t v) {
    return int32_t(uint32_t(uint64_t(v)));
}

int32_t Add32(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) + uint32_t(b));
}

// Sum over the four pairs of u[2p] m[2p] + u[2p+1] m[2p+1], each pair sum
// wrapped to 32 bits and shifted right by 6, the running sum wrapping.
int32_t PairedProduct(const int32_t* u, const int16_t* m) {
    int32_t sum = 0;
    for (int p = 0; p < 4; p++) {
        int64_t pair = int64_t(u[2 * p]) * m[2 * p] + int64_t(u[2 * p + 1]) * m[2 * p + 1];
        sum = Add32(sum, Wrap32(pair) >> 6);
    }
    return sum;
}

// Y[m] = -sum over n of x[n] cos(m (2n + 1) pi / 64) in Q14, m = 0..31.
void Matrix(const int32_t* x, int32_t* y) {
    // Stage one: mirrored sums, and differences times 1 / (2 cos((2i + 1) pi / 64)).
    int32_t a[16], b[16];
    for (int i = 0; i < 16; i++) {
        a[i] = Saturate16(x[i] + x[31 - i]);
        int32_t d = Saturate16(x[i] - x[31 - i]);
        int shift = FixedStageShift(i);
        int32_t product = (d * FixedStage.multiplier[i] + (1 << (shift - 1))) >> shift;
        if (i == 15) product *= 3;
            // Large mirrored differences overflow 16 bits here (b[15] from a
            // difference of 3216 on, b[11] from 28020); the register keeps the low
            // half. The comparison build saturates instead.
#if ZAV_FIXED_STAGE_ONE_SATURATES
        b[i] = Saturate16(product);
#else
        b[i] = Wrap16(product);
#endif
    }

    // Stage two: the same split once more.
    int32_t e[8], f[8], g[8], h[8];
    for (int i = 0; i < 8; i++) {
        e[i] = Saturate16(a[i] + a[15 - i]);
        f[i] = Saturate16(a[i] - a[15 - i]);
        g[i] = Saturate16(b[i] + b[15 - i]);
        h[i] = Saturate16(b[i] - b[15 - i]);
    }

    // Stage three: four 8-point transforms as matrix products.
    int32_t se[8], sf[8], sg[9], sh[8];
    for (int n = 0; n < 8; n++) {
        se[n] = PairedProduct(e, FixedStage.even[n]);
        sf[n] = PairedProduct(f, FixedStage.odd[n]);
        sg[n] = PairedProduct(g, FixedStage.even[n]);
        sh[n] = PairedProduct(h, FixedStage.odd[n]);
    }
    sg[8] = 0;

    // Stage four: recombination, back to Q14 with rounding.
    for (int n = 0; n < 8; n++) {
        y[4 * n] = Saturate16(Add32(se[n], 256) >> 9);
        y[4 * n + 2] = Saturate16(Add32(sf[n], 256) >> 9);
        y[4 * n + 1] = Saturate16(Add32(Add32(sh[n], 256), sg[n]) >> 9);
        y[4 * n + 3] = Saturate16(Add32(Add32(sh[n], 256), sg[n + 1]) >> 9);
    }
}

// The block's 64 ring values V[0..63] from Y, by the symmetries of the
// synthesis matrix.
void StoreRingValues(const int32_t* y, int16_t* v) {
    for (int k = 0; k < 16; k++) v[k] = int16_t(Wrap16(-y[16 + k]));
    v[16] = 0;
    for (int m = 1; m < 16; m++) v[32 - m] = int16_t(y[16 + m]);
    v[32] = int16_t(y[16]);
    for (int m = 0; m < 16; m++) v[48 + m] = int16_t(y[m]);
    for (int m = 1; m < 16; m++) v[48 - m] = int16_t(y[m]);
}

int32_t WindowPair(int r, int i) {
    return 2 * (64 * (i >> 3) + 8 * r + (i & 7));
}

} // namespace

void FixedSynthesizeBlockScalar(AudioStream* stream, int channel, const int16_t* samples, int count,
                                int16_t* out) {
    int32_t& offset = stream->ringOffset[channel];
    const int o = offset;
    offset = (o - 64) & 1023;
    int16_t* ring = stream->ring[channel].fixed;

    if (count < 0) count = 0;
    if (count > 32) count = 32;
    int32_t x[32];
    for (int n = 0; n < 32; n++) x[n] = n < count ? samples[n] : 0;

    int32_t y[32];
    Matrix(x, y);
    StoreRingValues(y, ring + o);

    for (int i = 0; i < 32; i++) {
        int32_t acc = 0;
        for (int r = 0; r < 8; r++) {
            const int16_t* w = FixedWindow + WindowPair(r, i);
            int64_t pair = int64_t(w[0]) * ring[(o + 128 * r + i) & 1023] +
                           int64_t(w[1]) * ring[(o + 128 * r + 96 + i) & 1023];
            acc = Add32(acc, Wrap32(pair) >> FixedWindowShift(r));
        }
        out[i] = int16_t(Saturate16(Add32(acc, 32) >> 6));
    }
}
