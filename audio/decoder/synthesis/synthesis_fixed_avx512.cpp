// SPDX-License-Identifier: BSD-2-Clause
// AVX-512 (BW) kernels of the fixed-point synthesis: the matrixing of four
// blocks side by side (one per 128-bit lane), all 32 output positions of a
// block in one register in the windowing, each lane doing the SSE2 kernel's
// arithmetic.
// GCC 12 takes the undefined upper halves inside some AVX-512 intrinsics for
// uninitialised variables.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <cstdint>

#include "audio/decoder/synthesis/synthesis_fixed_kernels.h"
#include "audio/decoder/synthesis/synthesis_fixed_lanes.h"

namespace {

struct Avx512 {
    using V = __m512i;
    static constexpr int kValues = 32;

    static V Load(const int16_t* p) { return _mm512_loadu_si512(p); }
    static void Store(int16_t* p, V v) { _mm512_storeu_si512(p, v); }
    static V Broadcast(const int16_t* p) {
        return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    static V Zero() { return _mm512_setzero_si512(); }
    static V Set16(int16_t v) { return _mm512_set1_epi16(v); }
    static V Set32(int32_t v) { return _mm512_set1_epi32(v); }

    static V Add16(V a, V b) { return _mm512_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm512_sub_epi16(a, b); }
    static V Adds16(V a, V b) { return _mm512_adds_epi16(a, b); }
    static V Max16(V a, V b) { return _mm512_max_epi16(a, b); }
    static V Min16(V a, V b) { return _mm512_min_epi16(a, b); }
    static V Subs16(V a, V b) { return _mm512_subs_epi16(a, b); }
    static V Add32(V a, V b) { return _mm512_add_epi32(a, b); }
    static V Or(V a, V b) { return _mm512_or_si512(a, b); }
    static V Xor(V a, V b) { return _mm512_xor_si512(a, b); }
    static V Madd(V a, V b) { return _mm512_madd_epi16(a, b); }
    static V Mulhi16(V a, V b) { return _mm512_mulhi_epi16(a, b); }
    static V Mullo16(V a, V b) { return _mm512_mullo_epi16(a, b); }
    static V Srai16(V v, int n) { return _mm512_srai_epi16(v, unsigned(n)); }
    static V Srai32(V v, int n) { return _mm512_srai_epi32(v, unsigned(n)); }
    static V Slli32(V v, int n) { return _mm512_slli_epi32(v, unsigned(n)); }
    static V Cmpeq16(V a, V b) { return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b)); }
    static V Cmpeq32(V a, V b) { return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b)); }
    static V Packs32(V a, V b) { return _mm512_packs_epi32(a, b); }
    static V Unpacklo16(V a, V b) { return _mm512_unpacklo_epi16(a, b); }
    static V Unpackhi16(V a, V b) { return _mm512_unpackhi_epi16(a, b); }
    static V Unpacklo32(V a, V b) { return _mm512_unpacklo_epi32(a, b); }
    static V Unpackhi32(V a, V b) { return _mm512_unpackhi_epi32(a, b); }
    static V Unpacklo64(V a, V b) { return _mm512_unpacklo_epi64(a, b); }
    static V Unpackhi64(V a, V b) { return _mm512_unpackhi_epi64(a, b); }

    // The 32-bit lane p of each 128-bit lane in all four.
    template <int p> static V SpreadPair(V v) {
        return _mm512_shuffle_epi32(v, _MM_PERM_ENUM(0x55 * p));
    }
    // Lanes 7, 6, ..., 0 of each 128-bit lane.
    static V Reverse(V v) {
        const __m128i order = _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
        return _mm512_shuffle_epi8(v, _mm512_broadcast_i32x4(order));
    }
    static V DownOne32(V v) { return _mm512_bsrli_epi128(v, 4); }
    static V UpThree32(V v) { return _mm512_bslli_epi128(v, 12); }
    static V UpOne16(V v) { return _mm512_bslli_epi128(v, 2); }
    static V DownSeven16(V v) { return _mm512_bsrli_epi128(v, 14); }
    // Bit b for a nonzero 128-bit lane b.
    static unsigned NonzeroLanes(V v) {
        const unsigned words = _mm512_test_epi64_mask(v, v);
        unsigned lanes = 0;
        for (int b = 0; b < 4; b++) lanes |= unsigned((words >> (2 * b) & 3) != 0) << b;
        return lanes;
    }
};

// out[b] = {in[0] lane b, in[1] lane b, in[2] lane b, in[3] lane b}.
void Transpose(const __m512i* in, __m512i* out) {
    const __m512i t0 = _mm512_shuffle_i64x2(in[0], in[1], _MM_SHUFFLE(1, 0, 1, 0));
    const __m512i t1 = _mm512_shuffle_i64x2(in[0], in[1], _MM_SHUFFLE(3, 2, 3, 2));
    const __m512i t2 = _mm512_shuffle_i64x2(in[2], in[3], _MM_SHUFFLE(1, 0, 1, 0));
    const __m512i t3 = _mm512_shuffle_i64x2(in[2], in[3], _MM_SHUFFLE(3, 2, 3, 2));
    out[0] = _mm512_shuffle_i64x2(t0, t2, _MM_SHUFFLE(2, 0, 2, 0));
    out[1] = _mm512_shuffle_i64x2(t0, t2, _MM_SHUFFLE(3, 1, 3, 1));
    out[2] = _mm512_shuffle_i64x2(t1, t3, _MM_SHUFFLE(2, 0, 2, 0));
    out[3] = _mm512_shuffle_i64x2(t1, t3, _MM_SHUFFLE(3, 1, 3, 1));
}

// Up to four blocks from x[0..blocks - 1] (zeros for the missing ones),
// with values 8q .. 8q + 7 of each block in its lane of in[q].
void LoadBlocks(const int16_t* const* x, int blocks, __m512i* in) {
    __m512i whole[4];
    for (int b = 0; b < 4; b++) whole[b] = b < blocks ? Avx512::Load(x[b]) : Avx512::Zero();
    Transpose(whole, in);
}

// The exact matrixing's Y for the block of one lane; whether its ring
// values fit 16 bits.
bool ReplaceLane(const int16_t* x, int lane, __m512i* y) {
    alignas(16) int16_t exact[32];
    const bool fits = FixedMatrixExact(x, exact);
    const __mmask8 mine = __mmask8(3u << (2 * lane));
    for (int q = 0; q < 4; q++)
        y[q] = _mm512_mask_blend_epi64(mine, y[q], Avx512::Broadcast(exact + 8 * q));
    return fits;
}

alignas(64) const int16_t kInterleaveLow[32] = {0,  32, 1,  33, 2,  34, 3,  35, 4,  36, 5,
                                                37, 6,  38, 7,  39, 8,  40, 9,  41, 10, 42,
                                                11, 43, 12, 44, 13, 45, 14, 46, 15, 47};

// One group's lanes (blocks of blocks, 1 to 4): ch[lane], its index c[lane]
// in the call and block b[lane] of it.
struct LaneGroup {
    int blocks;
    const FixedSynthesisChannel* ch[4];
    int c[4];
    int32_t b[4];
};

// The ring store (the block's 64 ring values, lo and hi) and the windowing
// of the block in one lane.
inline void EmitLane(const __m512i* lo, const __m512i* hi, const LaneGroup& g, int lane) {
    const FixedSynthesisChannel& ch = *g.ch[lane];
    const int o = (ch.offset - 64 * g.b[lane]) & 1023;
    Avx512::Store(ch.ring + o, lo[lane]);
    Avx512::Store(ch.ring + o + 32, hi[lane]);
    fixed_lanes::Window<Avx512>(ch.ring, o, ch.out + 32 * g.b[lane]);
}

// The lanes of a group with a block that does not fit the ring (bit of
// unfit), or of a channel that stopped before: a channel's blocks are in
// its lanes in order, so from its first unfit block on it stops (a bit per
// channel in stopped), and the block goes to saturated.
void EmitLanesStopping(const __m512i* lo, const __m512i* hi, const LaneGroup& g, unsigned unfit,
                       unsigned* stopped, uint64_t* saturated) {
    for (int lane = 0; lane < g.blocks; lane++) {
        const int c = g.c[lane];
        if (*stopped >> c & 1) continue;
        if (unfit >> lane & 1) {
            *stopped |= 1u << c;
            *saturated |= uint64_t(1) << (32 * c + g.b[lane]);
            continue;
        }
        EmitLane(lo, hi, g, lane);
    }
}

} // namespace

uint64_t FixedSynthesizeAvx512(const FixedSynthesisChannel* channels, int32_t count, int32_t n) {
    uint64_t saturated = 0;
    unsigned stopped = 0; // a bit per channel
    // The blocks of all channels, channel after channel, four at a time: the
    // matrixing does not touch the rings, and each channel's blocks still go
    // through the ring store and the windowing in order.
    const int32_t total = count * n;
    for (int32_t j = 0; j < total; j += 4) {
        LaneGroup g;
        g.blocks = total - j < 4 ? total - j : 4;
        const int16_t* x[4];
        for (int lane = 0; lane < g.blocks; lane++) {
            g.c[lane] = (j + lane) / n;
            g.b[lane] = (j + lane) % n;
            g.ch[lane] = channels + g.c[lane];
            x[lane] = g.ch[lane]->x + 32 * g.b[lane];
        }
        __m512i in[4], y[4], v[8], lo[4], hi[4];
        LoadBlocks(x, g.blocks, in);
        const unsigned outside = fixed_lanes::Matrix<Avx512>(in, y);
        unsigned unfit = 0;
        for (int lane = 0; lane < g.blocks; lane++)
            if (outside >> lane & 1 && !ReplaceLane(x[lane], lane, y)) unfit |= 1u << lane;
        fixed_lanes::RingValues<Avx512>(y, v);
        // Each block's 64 ring values as two whole registers.
        Transpose(v, lo);
        Transpose(v + 4, hi);
        // Blocks that do not fit 16 bits are rare: the usual group takes no
        // look at them.
        if (__builtin_expect(unfit | stopped, 0)) {
            EmitLanesStopping(lo, hi, g, unfit, &stopped, &saturated);
            continue;
        }
        for (int lane = 0; lane < g.blocks; lane++) EmitLane(lo, hi, g, lane);
    }
    return saturated;
}

uint32_t FixedToQ14Avx512(const float* in, int32_t stride, int32_t rows, int32_t count,
                          int16_t* out) {
    const __m512 limit = _mm512_set1_ps(32767.0f);
    // The samples at and above the count are not read (masked loads): they
    // are zero.
    const __mmask32 keep = count >= 32 ? ~__mmask32(0) : (__mmask32(1) << count) - 1;
    const __mmask16 keepLo = __mmask16(keep), keepHi = __mmask16(keep >> 16);
    // The largest and smallest Q14 sample of all rows.
    __m512i top = Avx512::Zero(), bottom = top;
    int16_t* row = out;
    for (int32_t r = 0; r < rows; r++, in += stride, row += 32) {
        // NaN to zero, the upper limit in float; the conversion rounds to
        // nearest even and gives INT32_MIN below its range, which the
        // saturating narrowing turns into -32768.
        __m512 lo = _mm512_maskz_loadu_ps(keepLo, in), hi = _mm512_maskz_loadu_ps(keepHi, in + 16);
        lo = _mm512_min_ps(_mm512_maskz_mov_ps(_mm512_cmp_ps_mask(lo, lo, _CMP_ORD_Q), lo), limit);
        hi = _mm512_min_ps(_mm512_maskz_mov_ps(_mm512_cmp_ps_mask(hi, hi, _CMP_ORD_Q), hi), limit);
        const __m512i q14 = _mm512_inserti64x4(
            _mm512_castsi256_si512(_mm512_cvtsepi32_epi16(_mm512_cvtps_epi32(lo))),
            _mm512_cvtsepi32_epi16(_mm512_cvtps_epi32(hi)), 1);
        _mm512_storeu_si512(row, q14);
        top = _mm512_max_epi16(top, q14);
        bottom = _mm512_min_epi16(bottom, q14);
    }
    // A sample at a limit is rare: only then are the rows looked at one by one.
    const bool rails = _mm512_cmpeq_epi16_mask(top, _mm512_set1_epi16(32767)) |
                       _mm512_cmpeq_epi16_mask(bottom, _mm512_set1_epi16(-32768));
    return rails ? FixedRowsAtLimit(out, rows) : 0;
}

void FixedInterleaveAvx512(const int16_t* left, const int16_t* right, int32_t n, int16_t* out) {
    const __m512i low = Avx512::Load(kInterleaveLow);
    const __m512i high = _mm512_add_epi16(low, _mm512_set1_epi16(16));
    for (int32_t j = 0; j < n; j += 32) {
        const __m512i l = Avx512::Load(left + j), r = Avx512::Load(right + j);
        Avx512::Store(out + 2 * j, _mm512_permutex2var_epi16(l, low, r));
        Avx512::Store(out + 2 * j + 32, _mm512_permutex2var_epi16(l, high, r));
    }
}
