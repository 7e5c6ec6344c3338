// SPDX-License-Identifier: BSD-2-Clause
// The fixed-point matrixing, ring values and windowing written once over
// packed 16-bit registers of any width. The matrixing keeps one block per
// 128-bit lane, so that a 256-bit register transforms two blocks side by
// side and a 512-bit one four; the windowing computes 8, 16 or 32 output
// positions of one block per register. Every lane performs the operations of
// the SSE2 arithmetic, whose saturations, wraps and shifts the C kernel
// spells out, so every width gives the C kernel's results.
//
// O is a width's set of operations, provided by each kernel file: its
// register type V, kValues 16-bit values per register, and the packed
// operations named below; operations that move values (Reverse, the byte
// shifts, the unpacks) act within each 128-bit lane. Included by the SIMD
// kernel files only; everything here has internal linkage.
#pragma once

namespace {
namespace fixed_lanes {

// Inlined always: a register argument of a call left out of line travels
// through memory on 32-bit x86.
#define ZAV_LANES_INLINE inline __attribute__((always_inline))

// Rounding terms of stage one's products: i = 8..11 shift by 14, 12..15 by 13.
alignas(16) const int16_t kUpperRounding[8] = {1 << 13, 1 << 13, 1 << 13, 1 << 13,
                                               1 << 12, 1 << 12, 1 << 12, 1 << 12};
// b[15] was computed with a third of its multiplier.
alignas(16) const int16_t kTriple[8] = {1, 1, 1, 1, 1, 1, 1, 3};

// Nonzero lanes where a saturating and a wrapping result differ, that is
// where the exact value left 16 bits.
template <class O>
ZAV_LANES_INLINE typename O::V Differs(typename O::V saturated, typename O::V wrapped) {
    return O::Xor(saturated, wrapped);
}

// The low 16 bits of each 32-bit lane, sign-extended, so that the saturating
// pack that follows keeps them unchanged.
template <class O> ZAV_LANES_INLINE typename O::V Wrap16(typename O::V v) {
    return O::Srai32(O::Slli32(v, 16), 16);
}

// Nonzero 32-bit lanes where both 16-bit halves are -32768: against the
// first even row (-32768 throughout) their pair sum is 2^31, which pmaddwd
// wraps.
template <class O> ZAV_LANES_INLINE typename O::V MinimumPairs(typename O::V v) {
    const typename O::V minimum = O::Cmpeq16(v, O::Set16(-32768));
    return O::Cmpeq32(minimum, O::Set32(-1));
}

// T(u, M)[0..7] as two registers of four 32-bit sums, n = 0..3 and 4..7:
// each pair (u[2p], u[2p + 1]) spread over the lanes and multiplied with the
// matrix's pairs of that column (M[n][2p], M[n][2p + 1]), the exact pair
// sums shifted by 6 and added over p (32-bit adds wrap, so the order does
// not matter).
template <class O>
ZAV_LANES_INLINE void MatrixProduct(typename O::V u, const int16_t (*columns)[16],
                                    typename O::V& lo, typename O::V& hi) {
    using V = typename O::V;
    const V u0 = O::template SpreadPair<0>(u), u1 = O::template SpreadPair<1>(u);
    const V u2 = O::template SpreadPair<2>(u), u3 = O::template SpreadPair<3>(u);
    lo = O::Add32(O::Add32(O::Srai32(O::Madd(u0, O::Broadcast(columns[0])), 6),
                           O::Srai32(O::Madd(u1, O::Broadcast(columns[1])), 6)),
                  O::Add32(O::Srai32(O::Madd(u2, O::Broadcast(columns[2])), 6),
                           O::Srai32(O::Madd(u3, O::Broadcast(columns[3])), 6)));
    hi = O::Add32(O::Add32(O::Srai32(O::Madd(u0, O::Broadcast(columns[0] + 8)), 6),
                           O::Srai32(O::Madd(u1, O::Broadcast(columns[1] + 8)), 6)),
                  O::Add32(O::Srai32(O::Madd(u2, O::Broadcast(columns[2] + 8)), 6),
                           O::Srai32(O::Madd(u3, O::Broadcast(columns[3] + 8)), 6)));
}

// Rounds a Q23 sum to Q14 and saturates: 2 x 4 lanes to 8.
template <class O> ZAV_LANES_INLINE typename O::V ToQ14(typename O::V lo, typename O::V hi) {
    const typename O::V half = O::Set32(256);
    return O::Packs32(O::Srai32(O::Add32(lo, half), 9), O::Srai32(O::Add32(hi, half), 9));
}

// Y of the block in each 128-bit lane: x[q] holds the block's samples 8q ..
// 8q + 7, y[q] receives Y[8q .. 8q + 7]. Returns a bit per lane whose block
// has a stage-one or stage-two value outside 16 bits (the lanes would
// saturate or wrap), or a Y at a 16-bit limit; that lane's y is then not
// valid, and the caller takes the exact matrixing for its block, which also
// tells whether its ring values fit 16 bits.
template <class O> ZAV_LANES_INLINE unsigned Matrix(const typename O::V* x, typename O::V* y) {
    using V = typename O::V;
    const V x0 = x[0], x1 = x[1];
    const V x2 = O::Reverse(x[2]), x3 = O::Reverse(x[3]);

    // Stage one. i = 0..7 pair with x[31..24], i = 8..15 with x[23..16].
    V a0 = O::Adds16(x0, x3), d0 = O::Subs16(x0, x3);
    V a1 = O::Adds16(x1, x2), d1 = O::Subs16(x1, x2);
    V outside = O::Or(Differs<O>(a0, O::Add16(x0, x3)), Differs<O>(d0, O::Sub16(x0, x3)));
    outside = O::Or(outside, Differs<O>(a1, O::Add16(x1, x2)));
    outside = O::Or(outside, Differs<O>(d1, O::Sub16(x1, x2)));
    const V ones = O::Set16(1);
    const V c0 = O::Broadcast(FixedStage.multiplier), c1 = O::Broadcast(FixedStage.multiplier + 8);
    const V round0 = O::Set16(1 << 14), round1 = O::Broadcast(kUpperRounding);
    // (d x c + round) >> shift: pmaddwd of (d, 1) with (c, round).
    const V p0lo = O::Srai32(O::Madd(O::Unpacklo16(d0, ones), O::Unpacklo16(c0, round0)), 15);
    const V p0hi = O::Srai32(O::Madd(O::Unpackhi16(d0, ones), O::Unpackhi16(c0, round0)), 15);
    const V p1lo = O::Srai32(O::Madd(O::Unpacklo16(d1, ones), O::Unpacklo16(c1, round1)), 14);
    const V p1hi = O::Srai32(O::Madd(O::Unpackhi16(d1, ones), O::Unpackhi16(c1, round1)), 13);
    const V w0lo = Wrap16<O>(p0lo), w0hi = Wrap16<O>(p0hi);
    const V w1lo = Wrap16<O>(p1lo), w1hi = Wrap16<O>(p1hi);
    outside = O::Or(outside, O::Or(Differs<O>(p0lo, w0lo), Differs<O>(p0hi, w0hi)));
    outside = O::Or(outside, O::Or(Differs<O>(p1lo, w1lo), Differs<O>(p1hi, w1hi)));
    const V b0 = O::Packs32(w0lo, w0hi);
    V b1 = O::Packs32(w1lo, w1hi);
    // The tripled value fits 16 bits when the high half of the 32-bit product
    // is the sign of the low half (the other lanes are multiplied by 1 and
    // always pass).
    const V triple = O::Broadcast(kTriple);
    const V tripledHigh = O::Mulhi16(b1, triple);
    b1 = O::Mullo16(b1, triple);
    outside = O::Or(outside, Differs<O>(tripledHigh, O::Srai16(b1, 15)));

    // Stage two.
    a1 = O::Reverse(a1);
    b1 = O::Reverse(b1);
    const V e = O::Adds16(a0, a1), f = O::Subs16(a0, a1);
    const V g = O::Adds16(b0, b1), h = O::Subs16(b0, b1);
    outside =
        O::Or(outside, O::Or(Differs<O>(e, O::Add16(a0, a1)), Differs<O>(f, O::Sub16(a0, a1))));
    outside =
        O::Or(outside, O::Or(Differs<O>(g, O::Add16(b0, b1)), Differs<O>(h, O::Sub16(b0, b1))));
    outside = O::Or(outside, O::Or(MinimumPairs<O>(e), MinimumPairs<O>(g)));

    // Stage three.
    V se0, se1, sf0, sf1, sg0, sg1, sh0, sh1;
    MatrixProduct<O>(e, FixedStage.evenColumns, se0, se1);
    MatrixProduct<O>(f, FixedStage.oddColumns, sf0, sf1);
    MatrixProduct<O>(g, FixedStage.evenColumns, sg0, sg1);
    MatrixProduct<O>(h, FixedStage.oddColumns, sh0, sh1);

    // Stage four. sg moved down by one lane, sg[8] = 0, for Y[4n + 3].
    const V sgNext0 = O::Or(O::DownOne32(sg0), O::UpThree32(sg1));
    const V sgNext1 = O::DownOne32(sg1);
    const V y0 = ToQ14<O>(se0, se1); // Y[4n]
    const V y2 = ToQ14<O>(sf0, sf1); // Y[4n + 2]
    const V y1 = ToQ14<O>(O::Add32(sh0, sg0), O::Add32(sh1, sg1));
    const V y3 = ToQ14<O>(O::Add32(sh0, sgNext0), O::Add32(sh1, sgNext1));

    // Back to index order.
    const V lo01 = O::Unpacklo16(y0, y1), lo23 = O::Unpacklo16(y2, y3);
    const V hi01 = O::Unpackhi16(y0, y1), hi23 = O::Unpackhi16(y2, y3);
    y[0] = O::Unpacklo32(lo01, lo23);
    y[1] = O::Unpackhi32(lo01, lo23);
    y[2] = O::Unpacklo32(hi01, hi23);
    y[3] = O::Unpackhi32(hi01, hi23);
    // A Y at a 16-bit limit may have been saturated by the pack, and the
    // ring store's negation saturates -32768: the exact matrixing tells
    // whether the block's ring values fit. (Checked last, when the stages'
    // values are no longer held.)
    const V top = O::Max16(O::Max16(y[0], y[1]), O::Max16(y[2], y[3]));
    const V bottom = O::Min16(O::Min16(y[0], y[1]), O::Min16(y[2], y[3]));
    outside = O::Or(outside,
                    O::Or(O::Cmpeq16(top, O::Set16(32767)), O::Cmpeq16(bottom, O::Set16(-32768))));
    return O::NonzeroLanes(outside);
}

// The block's 64 ring values in each 128-bit lane from its Y (y[q] = Y[8q ..
// 8q + 7]): v[q] = V[8q .. 8q + 7], with V[k] = -Y[16 + k] (saturating), V[16] =
// 0, V[17..31] = Y[31..17], V[32..47] = Y[16..1], V[48..63] = Y[0..15].
template <class O> ZAV_LANES_INLINE void RingValues(const typename O::V* y, typename O::V* v) {
    using V = typename O::V;
    const V zero = O::Zero();
    const V r0 = O::Reverse(y[0]), r1 = O::Reverse(y[1]);
    const V r2 = O::Reverse(y[2]), r3 = O::Reverse(y[3]);
    v[0] = O::Subs16(zero, y[2]);
    v[1] = O::Subs16(zero, y[3]);
    v[2] = O::UpOne16(r3);                            // 0, Y[31..25]
    v[3] = O::Or(O::DownSeven16(r3), O::UpOne16(r2)); // Y[24..17]
    v[4] = O::Or(O::DownSeven16(r2), O::UpOne16(r1)); // Y[16..9]
    v[5] = O::Or(O::DownSeven16(r1), O::UpOne16(r0)); // Y[8..1]
    v[6] = y[0];
    v[7] = y[1];
}

// One window row's pair sums added to the accumulators of the register's
// output positions: va from the row's block, vb from 96 values on.
template <class O>
ZAV_LANES_INLINE void AddWindowRow(typename O::V va, typename O::V vb, const int16_t* w, int shift,
                                   typename O::V& accLo, typename O::V& accHi) {
    accLo = O::Add32(accLo, O::Srai32(O::Madd(O::Unpacklo16(va, vb), O::Load(w)), shift));
    accHi = O::Add32(accHi, O::Srai32(O::Madd(O::Unpackhi16(va, vb), O::Load(w + 32)), shift));
}

// The windowing of one block from the ring at offset o (a multiple of 64, so
// that none of the register-wide ring reads wraps): 32 PCM samples at out.
template <class O> ZAV_LANES_INLINE void Window(const int16_t* ring, int o, int16_t* out) {
    using V = typename O::V;
    constexpr int kValues = O::kValues;
    const V half = O::Set32(32);
    for (int at = 0; at < 32; at += kValues) {
        V accLo = O::Zero(), accHi = O::Zero();
        // Rows 3 and 4 hold their coefficients in Q14, the others in Q16.
        for (int r = 0; r < 8; r++) {
            const V va = O::Load(ring + ((o + 128 * r) & 1023) + at);
            const V vb = O::Load(ring + ((o + 128 * r + 96) & 1023) + at);
            AddWindowRow<O>(va, vb, FixedWindowLanes + 64 * r + at, r == 3 || r == 4 ? 7 : 9, accLo,
                            accHi);
        }
        O::Store(out + at, O::Packs32(O::Srai32(O::Add32(accLo, half), 6),
                                      O::Srai32(O::Add32(accHi, half), 6)));
    }
}

#undef ZAV_LANES_INLINE

} // namespace fixed_lanes
} // namespace
