// SPDX-License-Identifier: BSD-2-Clause
// SSE2 kernels of the fixed-point synthesis: one block per register in the
// matrixing, eight output positions per register in the windowing. pmaddwd
// forms the exact pair sums and wraps them to 32 bits, the 16-bit adds and
// the 32-to-16 packs saturate, and the 32-bit adds wrap. A block whose stage
// values leave 16 bits goes through the exact matrixing instead.
#include <emmintrin.h>

#include <cstdint>

#include "audio/decoder/synthesis/synthesis_fixed_kernels.h"
#include "audio/decoder/synthesis/synthesis_fixed_lanes.h"

namespace {

struct Sse2 {
    using V = __m128i;
    static constexpr int kValues = 8;

    static V Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static void Store(int16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    static V Broadcast(const int16_t* p) { return Load(p); }
    static V Zero() { return _mm_setzero_si128(); }
    static V Set16(int16_t v) { return _mm_set1_epi16(v); }
    static V Set32(int32_t v) { return _mm_set1_epi32(v); }

    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V Adds16(V a, V b) { return _mm_adds_epi16(a, b); }
    static V Max16(V a, V b) { return _mm_max_epi16(a, b); }
    static V Min16(V a, V b) { return _mm_min_epi16(a, b); }
    static V Subs16(V a, V b) { return _mm_subs_epi16(a, b); }
    static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    static V Madd(V a, V b) { return _mm_madd_epi16(a, b); }
    static V Mulhi16(V a, V b) { return _mm_mulhi_epi16(a, b); }
    static V Mullo16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V Srai16(V v, int n) { return _mm_srai_epi16(v, n); }
    static V Srai32(V v, int n) { return _mm_srai_epi32(v, n); }
    static V Slli32(V v, int n) { return _mm_slli_epi32(v, n); }
    static V Cmpeq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
    static V Cmpeq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    static V Packs32(V a, V b) { return _mm_packs_epi32(a, b); }
    static V Unpacklo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
    static V Unpackhi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
    static V Unpacklo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
    static V Unpackhi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
    static V Unpacklo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
    static V Unpackhi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }

    // The 32-bit lane p of each 128-bit lane in all four.
    template <int p> static V SpreadPair(V v) { return _mm_shuffle_epi32(v, 0x55 * p); }
    // Lanes 7, 6, ..., 0.
    static V Reverse(V v) {
        v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
        v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
        return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
    }
    static V DownOne32(V v) { return _mm_srli_si128(v, 4); }
    static V UpThree32(V v) { return _mm_slli_si128(v, 12); }
    static V UpOne16(V v) { return _mm_slli_si128(v, 2); }
    static V DownSeven16(V v) { return _mm_srli_si128(v, 14); }
    static unsigned NonzeroLanes(V v) {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) != 0xFFFF;
    }
};

} // namespace

uint64_t FixedSynthesizeSse2(const FixedSynthesisChannel* channels, int32_t count, int32_t n) {
    uint64_t saturated = 0;
    for (int32_t c = 0; c < count; c++) {
        const FixedSynthesisChannel& ch = channels[c];
        for (int32_t b = 0; b < n; b++) {
            const int16_t* x = ch.x + 32 * b;
            const int o = (ch.offset - 64 * b) & 1023;
            __m128i in[4], y[4], v[8];
            for (int q = 0; q < 4; q++) in[q] = Sse2::Load(x + 8 * q);
            if (fixed_lanes::Matrix<Sse2>(in, y)) {
                alignas(16) int16_t exact[32];
                if (!FixedMatrixExact(x, exact)) {
                    saturated |= uint64_t(1) << (32 * c + b);
                    break;
                }
                for (int q = 0; q < 4; q++) y[q] = Sse2::Load(exact + 8 * q);
            }
            fixed_lanes::RingValues<Sse2>(y, v);
            for (int q = 0; q < 8; q++) Sse2::Store(ch.ring + o + 8 * q, v[q]);
            fixed_lanes::Window<Sse2>(ch.ring, o, ch.out + 32 * b);
        }
    }
    return saturated;
}

namespace {

// Two floats at any alignment, the upper lanes zero.
inline __m128 LoadTwo(const float* p) {
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// The first k floats at p (0 <= k <= 4), the other lanes zero; nothing past
// p[k - 1] is read.
inline __m128 LoadFirst(const float* p, int k) {
    switch (k) {
    case 0:
        return _mm_setzero_ps();
    case 1:
        return _mm_load_ss(p);
    case 2:
        return LoadTwo(p);
    case 3:
        return _mm_movelh_ps(LoadTwo(p), _mm_load_ss(p + 2));
    default:
        return _mm_loadu_ps(p);
    }
}

} // namespace

uint32_t FixedToQ14Sse2(const float* in, int32_t stride, int32_t rows, int32_t count,
                        int16_t* out) {
    // The samples at and above the count are not read: they are zero. Each
    // row has the groups of 8 below the count, the one the count ends in and
    // the zeros.
    const int whole = count & ~7, rest = count & 7;
    const __m128 limit = _mm_set1_ps(32767.0f);
    // The largest and smallest Q14 sample of all rows.
    __m128i top = _mm_setzero_si128(), bottom = top;
    int16_t* row = out;
    for (int32_t r = 0; r < rows; r++, in += stride, row += 32) {
        for (int n = 0; n < 32; n += 8) {
            __m128 lo, hi;
            if (n < whole) {
                lo = _mm_loadu_ps(in + n);
                hi = _mm_loadu_ps(in + n + 4);
            } else if (n == whole && rest) {
                lo = LoadFirst(in + n, rest < 4 ? rest : 4);
                hi = LoadFirst(in + n + 4, rest > 4 ? rest - 4 : 0);
            } else {
                Sse2::Store(row + n, _mm_setzero_si128());
                continue;
            }
            // NaN to zero, then the upper limit in float: the conversion
            // rounds to nearest even and gives INT32_MIN beyond its range,
            // which the saturating pack turns into -32768 like any sum
            // below -32768.
            lo = _mm_min_ps(_mm_and_ps(lo, _mm_cmpord_ps(lo, lo)), limit);
            hi = _mm_min_ps(_mm_and_ps(hi, _mm_cmpord_ps(hi, hi)), limit);
            const __m128i q14 = _mm_packs_epi32(_mm_cvtps_epi32(lo), _mm_cvtps_epi32(hi));
            Sse2::Store(row + n, q14);
            top = _mm_max_epi16(top, q14);
            bottom = _mm_min_epi16(bottom, q14);
        }
    }
    // A sample at a limit is rare: only then are the rows looked at one by one.
    const __m128i rails = _mm_or_si128(_mm_cmpeq_epi16(top, _mm_set1_epi16(32767)),
                                       _mm_cmpeq_epi16(bottom, _mm_set1_epi16(-32768)));
    return _mm_movemask_epi8(rails) ? FixedRowsAtLimit(out, rows) : 0;
}

void FixedInterleaveSse2(const int16_t* left, const int16_t* right, int32_t n, int16_t* out) {
    for (int32_t j = 0; j < n; j += 8) {
        const __m128i l = Sse2::Load(left + j), r = Sse2::Load(right + j);
        Sse2::Store(out + 2 * j, _mm_unpacklo_epi16(l, r));
        Sse2::Store(out + 2 * j + 8, _mm_unpackhi_epi16(l, r));
    }
}
