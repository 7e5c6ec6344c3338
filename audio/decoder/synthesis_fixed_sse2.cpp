// SPDX-License-Identifier: BSD-2-Clause
// The fixed-point block synthesis on eight 16-bit lanes (SSE2). pmaddwd forms
// the exact pair sums and wraps them to 32 bits, the 16-bit adds and the
// 32-to-16 packs saturate, and the 32-bit adds wrap. The matrixing checks in
// its lanes whether the block's stage values fit 16 bits; where they do, the
// lanes give what the portable path's exact matrixing gives, and a block
// where they do not goes through that exact matrixing instead. The ring
// store and the windowing are the portable path's too, so the two give the
// same PCM bit for bit.
#include "audio/decoder/synthesis_fixed.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include "audio/interface/stream.h"

namespace {

__m128i Load(const int16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void Store(int16_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Lanes 7, 6, ..., 0.
__m128i Reverse(__m128i v) {
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
}

// The low 16 bits of each 32-bit lane, sign-extended, so that the saturating
// pack that follows keeps them unchanged.
__m128i Wrap16(__m128i v) {
    return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
}

// (d x c + round) >> shift on four lanes: pmaddwd of (d, 1) with (c, round).
__m128i RoundedProduct(__m128i d1, __m128i cr, int shift) {
    return _mm_sra_epi32(_mm_madd_epi16(d1, cr), _mm_cvtsi32_si128(shift));
}

// T(u, M)[n0 .. n0 + 3]: the four pair sums of each row, shifted by 6 and
// added across (32-bit adds wrap, so the order does not matter).
__m128i MatrixRows(__m128i u, const int16_t (*m)[8], int n0) {
    __m128i p0 = _mm_srai_epi32(_mm_madd_epi16(u, Load(m[n0])), 6);
    __m128i p1 = _mm_srai_epi32(_mm_madd_epi16(u, Load(m[n0 + 1])), 6);
    __m128i p2 = _mm_srai_epi32(_mm_madd_epi16(u, Load(m[n0 + 2])), 6);
    __m128i p3 = _mm_srai_epi32(_mm_madd_epi16(u, Load(m[n0 + 3])), 6);
    __m128i t01 = _mm_add_epi32(_mm_unpacklo_epi32(p0, p1), _mm_unpackhi_epi32(p0, p1));
    __m128i t23 = _mm_add_epi32(_mm_unpacklo_epi32(p2, p3), _mm_unpackhi_epi32(p2, p3));
    return _mm_add_epi32(_mm_unpacklo_epi64(t01, t23), _mm_unpackhi_epi64(t01, t23));
}

// Rounds a Q23 sum to Q14 and saturates: 2 x 4 lanes to 8.
__m128i ToQ14(__m128i lo, __m128i hi) {
    const __m128i half = _mm_set1_epi32(256);
    return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(lo, half), 9),
                           _mm_srai_epi32(_mm_add_epi32(hi, half), 9));
}

// Nonzero lanes where a saturating and a wrapping result differ, that is
// where the exact value left 16 bits.
__m128i Differs(__m128i saturated, __m128i wrapped) {
    return _mm_xor_si128(saturated, wrapped);
}

// Nonzero 32-bit lanes where both 16-bit halves are -32768: against the
// first even row (-32768 throughout) their pair sum is 2^31, which pmaddwd
// wraps.
__m128i MinimumPairs(__m128i v) {
    const __m128i minimum = _mm_cmpeq_epi16(v, _mm_set1_epi16(-32768));
    return _mm_cmpeq_epi32(minimum, _mm_set1_epi32(-1));
}

// Y[0..31] from the 32 samples in 16-bit lanes. Returns false, leaving y
// unset, when a stage-one or stage-two value of the block leaves 16 bits (the
// lanes would saturate or wrap); the caller then takes the exact matrixing.
bool Matrix(const int16_t* x, int16_t* y) {
    const __m128i x0 = Load(x), x1 = Load(x + 8);
    const __m128i x2 = Reverse(Load(x + 16)), x3 = Reverse(Load(x + 24));

    // Stage one. i = 0..7 pair with x[31..24], i = 8..15 with x[23..16].
    __m128i a0 = _mm_adds_epi16(x0, x3), d0 = _mm_subs_epi16(x0, x3);
    __m128i a1 = _mm_adds_epi16(x1, x2), d1 = _mm_subs_epi16(x1, x2);
    __m128i outside =
        _mm_or_si128(Differs(a0, _mm_add_epi16(x0, x3)), Differs(d0, _mm_sub_epi16(x0, x3)));
    outside = _mm_or_si128(outside, Differs(a1, _mm_add_epi16(x1, x2)));
    outside = _mm_or_si128(outside, Differs(d1, _mm_sub_epi16(x1, x2)));
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i c0 = Load(FixedStage.multiplier), c1 = Load(FixedStage.multiplier + 8);
    const __m128i round0 = _mm_set1_epi16(1 << 14);
    const __m128i round1 =
        _mm_set_epi16(1 << 12, 1 << 12, 1 << 12, 1 << 12, 1 << 13, 1 << 13, 1 << 13, 1 << 13);
    const __m128i p0lo =
        RoundedProduct(_mm_unpacklo_epi16(d0, ones), _mm_unpacklo_epi16(c0, round0), 15);
    const __m128i p0hi =
        RoundedProduct(_mm_unpackhi_epi16(d0, ones), _mm_unpackhi_epi16(c0, round0), 15);
    const __m128i p1lo =
        RoundedProduct(_mm_unpacklo_epi16(d1, ones), _mm_unpacklo_epi16(c1, round1), 14);
    const __m128i p1hi =
        RoundedProduct(_mm_unpackhi_epi16(d1, ones), _mm_unpackhi_epi16(c1, round1), 13);
    const __m128i w0lo = Wrap16(p0lo), w0hi = Wrap16(p0hi);
    const __m128i w1lo = Wrap16(p1lo), w1hi = Wrap16(p1hi);
    outside = _mm_or_si128(outside, _mm_or_si128(Differs(p0lo, w0lo), Differs(p0hi, w0hi)));
    outside = _mm_or_si128(outside, _mm_or_si128(Differs(p1lo, w1lo), Differs(p1hi, w1hi)));
    const __m128i b0 = _mm_packs_epi32(w0lo, w0hi);
    __m128i b1 = _mm_packs_epi32(w1lo, w1hi);
    // b[15] was computed with a third of its multiplier. The tripled value
    // fits 16 bits when the high half of the 32-bit product is the sign of
    // the low half (the other lanes are multiplied by 1 and always pass).
    const __m128i triple = _mm_set_epi16(3, 1, 1, 1, 1, 1, 1, 1);
    const __m128i tripledHigh = _mm_mulhi_epi16(b1, triple);
    b1 = _mm_mullo_epi16(b1, triple);
    outside = _mm_or_si128(outside, Differs(tripledHigh, _mm_srai_epi16(b1, 15)));

    // Stage two.
    a1 = Reverse(a1);
    b1 = Reverse(b1);
    const __m128i e = _mm_adds_epi16(a0, a1), f = _mm_subs_epi16(a0, a1);
    const __m128i g = _mm_adds_epi16(b0, b1), h = _mm_subs_epi16(b0, b1);
    outside = _mm_or_si128(outside, _mm_or_si128(Differs(e, _mm_add_epi16(a0, a1)),
                                                 Differs(f, _mm_sub_epi16(a0, a1))));
    outside = _mm_or_si128(outside, _mm_or_si128(Differs(g, _mm_add_epi16(b0, b1)),
                                                 Differs(h, _mm_sub_epi16(b0, b1))));
    outside = _mm_or_si128(outside, _mm_or_si128(MinimumPairs(e), MinimumPairs(g)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) != 0xFFFF) return false;

    // Stage three.
    const __m128i se0 = MatrixRows(e, FixedStage.even, 0), se1 = MatrixRows(e, FixedStage.even, 4);
    const __m128i sf0 = MatrixRows(f, FixedStage.odd, 0), sf1 = MatrixRows(f, FixedStage.odd, 4);
    const __m128i sg0 = MatrixRows(g, FixedStage.even, 0), sg1 = MatrixRows(g, FixedStage.even, 4);
    const __m128i sh0 = MatrixRows(h, FixedStage.odd, 0), sh1 = MatrixRows(h, FixedStage.odd, 4);

    // Stage four. sg moved down by one lane, sg[8] = 0, for Y[4n + 3].
    const __m128i sgNext0 = _mm_or_si128(_mm_srli_si128(sg0, 4), _mm_slli_si128(sg1, 12));
    const __m128i sgNext1 = _mm_srli_si128(sg1, 4);
    const __m128i y0 = ToQ14(se0, se1); // Y[4n]
    const __m128i y2 = ToQ14(sf0, sf1); // Y[4n + 2]
    const __m128i y1 = ToQ14(_mm_add_epi32(sh0, sg0), _mm_add_epi32(sh1, sg1));
    const __m128i y3 = ToQ14(_mm_add_epi32(sh0, sgNext0), _mm_add_epi32(sh1, sgNext1));

    // Back to index order.
    const __m128i lo01 = _mm_unpacklo_epi16(y0, y1), lo23 = _mm_unpacklo_epi16(y2, y3);
    const __m128i hi01 = _mm_unpackhi_epi16(y0, y1), hi23 = _mm_unpackhi_epi16(y2, y3);
    Store(y, _mm_unpacklo_epi32(lo01, lo23));
    Store(y + 8, _mm_unpackhi_epi32(lo01, lo23));
    Store(y + 16, _mm_unpacklo_epi32(hi01, hi23));
    Store(y + 24, _mm_unpackhi_epi32(hi01, hi23));
    return true;
}

// V[0..63] from Y: V[k] = -Y[16 + k] (wrapping), V[16] = 0, V[17..31] =
// Y[31..17], V[32..47] = Y[16..1], V[48..63] = Y[0..15].
void StoreRingValues(const int16_t* y, int16_t* v) {
    const __m128i zero = _mm_setzero_si128();
    Store(v, _mm_sub_epi16(zero, Load(y + 16)));
    Store(v + 8, _mm_sub_epi16(zero, Load(y + 24)));
    Store(v + 16, Reverse(Load(y + 25))); // Y[32] = 0 lands on V[16]
    Store(v + 24, Reverse(Load(y + 17)));
    Store(v + 32, Reverse(Load(y + 9)));
    Store(v + 40, Reverse(Load(y + 1)));
    Store(v + 48, Load(y));
    Store(v + 56, Load(y + 8));
}

} // namespace

bool FixedHasSse2Path() {
    return true;
}

void FixedSynthesizeBlockSse2(AudioStream* stream, int channel, const int16_t* samples, int count,
                              int16_t* out) {
    int32_t& offset = stream->synthesis.ringOffset[channel];
    const int o = offset;
    offset = (o - 64) & 1023;
    int16_t* ring = stream->synthesis.ring[channel];

    if (count < 0) count = 0;
    if (count > 32) count = 32;
    alignas(16) int16_t x[32];
    for (int n = 0; n < 32; n++) x[n] = n < count ? samples[n] : 0;

    // Y[32..39] = 0: the mirrored store reads past Y[31].
    alignas(16) int16_t y[40];
    Store(y + 32, _mm_setzero_si128());
    if (!Matrix(x, y)) FixedMatrixExact(x, y);
    StoreRingValues(y, ring + o);

    // Windowing: eight output positions at a time; the offset is a multiple
    // of 64, so none of the eight-value ring reads wraps.
    const __m128i half = _mm_set1_epi32(32);
    for (int k = 0; k < 4; k++) {
        __m128i accLo = _mm_setzero_si128(), accHi = _mm_setzero_si128();
        const int16_t* w = FixedWindow + 128 * k;
        for (int r = 0; r < 8; r++, w += 16) {
            // va pairs with Wa (V of the row's block), vb with Wb (96 values on).
            const __m128i va = Load(ring + ((o + 128 * r + 8 * k) & 1023));
            const __m128i vb = Load(ring + ((o + 128 * r + 96 + 8 * k) & 1023));
            const __m128i shift = _mm_cvtsi32_si128(FixedWindowShift(r));
            accLo = _mm_add_epi32(
                accLo, _mm_sra_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(va, vb), Load(w)), shift));
            accHi = _mm_add_epi32(
                accHi,
                _mm_sra_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(va, vb), Load(w + 8)), shift));
        }
        Store(out + 8 * k, _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(accLo, half), 6),
                                           _mm_srai_epi32(_mm_add_epi32(accHi, half), 6)));
    }
}

#else

bool FixedHasSse2Path() {
    return false;
}

void FixedSynthesizeBlockSse2(AudioStream* stream, int channel, const int16_t* samples, int count,
                              int16_t* out) {
    FixedSynthesizeBlockScalar(stream, channel, samples, count, out);
}

#endif
