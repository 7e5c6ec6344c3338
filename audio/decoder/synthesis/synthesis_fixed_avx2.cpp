// SPDX-License-Identifier: BSD-2-Clause
// AVX2 kernels of the fixed-point synthesis: the matrixing of two blocks
// side by side (one per 128-bit lane), sixteen output positions per register
// in the windowing, each lane doing the SSE2 kernel's arithmetic.
#include <immintrin.h>

#include <cstdint>

#include "audio/decoder/synthesis/synthesis_fixed_kernels.h"
#include "audio/decoder/synthesis/synthesis_fixed_lanes.h"

namespace {

struct Avx2 {
    using V = __m256i;
    static constexpr int kValues = 16;

    static V Load(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static void Store(int16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static V Broadcast(const int16_t* p) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    static V Zero() { return _mm256_setzero_si256(); }
    static V Set16(int16_t v) { return _mm256_set1_epi16(v); }
    static V Set32(int32_t v) { return _mm256_set1_epi32(v); }

    static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V Adds16(V a, V b) { return _mm256_adds_epi16(a, b); }
    static V Max16(V a, V b) { return _mm256_max_epi16(a, b); }
    static V Min16(V a, V b) { return _mm256_min_epi16(a, b); }
    static V Subs16(V a, V b) { return _mm256_subs_epi16(a, b); }
    static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V Madd(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V Mulhi16(V a, V b) { return _mm256_mulhi_epi16(a, b); }
    static V Mullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V Srai16(V v, int n) { return _mm256_srai_epi16(v, n); }
    static V Srai32(V v, int n) { return _mm256_srai_epi32(v, n); }
    static V Slli32(V v, int n) { return _mm256_slli_epi32(v, n); }
    static V Cmpeq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
    static V Cmpeq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    static V Packs32(V a, V b) { return _mm256_packs_epi32(a, b); }
    static V Unpacklo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
    static V Unpackhi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
    static V Unpacklo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
    static V Unpackhi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
    static V Unpacklo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
    static V Unpackhi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }

    // The 32-bit lane p of each 128-bit lane in all four.
    template <int p> static V SpreadPair(V v) { return _mm256_shuffle_epi32(v, 0x55 * p); }
    // Lanes 7, 6, ..., 0 of each 128-bit lane.
    static V Reverse(V v) {
        const V order = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14,
                                         15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
        return _mm256_shuffle_epi8(v, order);
    }
    static V DownOne32(V v) { return _mm256_bsrli_epi128(v, 4); }
    static V UpThree32(V v) { return _mm256_bslli_epi128(v, 12); }
    static V UpOne16(V v) { return _mm256_bslli_epi128(v, 2); }
    static V DownSeven16(V v) { return _mm256_bsrli_epi128(v, 14); }
    // Bit b for a nonzero 128-bit lane b.
    static unsigned NonzeroLanes(V v) {
        const unsigned zero = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, Zero())));
        return ((zero & 0xFFFF) != 0xFFFF) | ((zero >> 16) != 0xFFFF) << 1;
    }
};

// Blocks x[0] and x[1] (zeros for a missing second one) with values 8q ..
// 8q + 7 of each block in its lane of in[q].
void LoadBlocks(const int16_t* const* x, int blocks, __m256i* in) {
    const __m256i a0 = Avx2::Load(x[0]), a1 = Avx2::Load(x[0] + 16);
    const __m256i b0 = blocks > 1 ? Avx2::Load(x[1]) : Avx2::Zero();
    const __m256i b1 = blocks > 1 ? Avx2::Load(x[1] + 16) : Avx2::Zero();
    in[0] = _mm256_permute2x128_si256(a0, b0, 0x20);
    in[1] = _mm256_permute2x128_si256(a0, b0, 0x31);
    in[2] = _mm256_permute2x128_si256(a1, b1, 0x20);
    in[3] = _mm256_permute2x128_si256(a1, b1, 0x31);
}

// The exact matrixing's Y for the block of one lane; whether its ring
// values fit 16 bits.
bool ReplaceLane(const int16_t* x, int lane, __m256i* y) {
    alignas(16) int16_t exact[32];
    const bool fits = FixedMatrixExact(x, exact);
    for (int q = 0; q < 4; q++) {
        const __m128i e = _mm_load_si128(reinterpret_cast<const __m128i*>(exact + 8 * q));
        y[q] = lane ? _mm256_inserti128_si256(y[q], e, 1) : _mm256_inserti128_si256(y[q], e, 0);
    }
    return fits;
}

// The ring values of the block in one lane, whole registers at ring + o.
void StoreRingValues(const __m256i* v, int lane, int16_t* ring) {
    for (int q = 0; q < 4; q++)
        Avx2::Store(ring + 16 * q, lane ? _mm256_permute2x128_si256(v[2 * q], v[2 * q + 1], 0x31)
                                        : _mm256_permute2x128_si256(v[2 * q], v[2 * q + 1], 0x20));
}

// One pair's lanes (blocks of blocks, 1 or 2): ch[lane], its index c[lane]
// in the call and block b[lane] of it.
struct LanePair {
    int blocks;
    const FixedSynthesisChannel* ch[2];
    int c[2];
    int32_t b[2];
};

// The ring store and the windowing of the block in one lane.
inline void EmitLane(const __m256i* v, const LanePair& p, int lane) {
    const FixedSynthesisChannel& ch = *p.ch[lane];
    const int o = (ch.offset - 64 * p.b[lane]) & 1023;
    StoreRingValues(v, lane, ch.ring + o);
    fixed_lanes::Window<Avx2>(ch.ring, o, ch.out + 32 * p.b[lane]);
}

// The lanes of a pair with a block that does not fit the ring (bit of
// unfit), or of a channel that stopped before: a channel's blocks are in
// its lanes in order, so from its first unfit block on it stops (a bit per
// channel in stopped), and the block goes to saturated.
void EmitLanesStopping(const __m256i* v, const LanePair& p, unsigned unfit, unsigned* stopped,
                       uint64_t* saturated) {
    for (int lane = 0; lane < p.blocks; lane++) {
        const int c = p.c[lane];
        if (*stopped >> c & 1) continue;
        if (unfit >> lane & 1) {
            *stopped |= 1u << c;
            *saturated |= uint64_t(1) << (32 * c + p.b[lane]);
            continue;
        }
        EmitLane(v, p, lane);
    }
}

} // namespace

uint64_t FixedSynthesizeAvx2(const FixedSynthesisChannel* channels, int32_t count, int32_t n) {
    uint64_t saturated = 0;
    unsigned stopped = 0; // a bit per channel
    // The blocks of all channels, channel after channel, two at a time: the
    // matrixing does not touch the rings, and each channel's blocks still go
    // through the ring store and the windowing in order.
    const int32_t total = count * n;
    for (int32_t j = 0; j < total; j += 2) {
        LanePair p;
        p.blocks = total - j < 2 ? 1 : 2;
        const int16_t* x[2];
        for (int lane = 0; lane < p.blocks; lane++) {
            p.c[lane] = (j + lane) / n;
            p.b[lane] = (j + lane) % n;
            p.ch[lane] = channels + p.c[lane];
            x[lane] = p.ch[lane]->x + 32 * p.b[lane];
        }
        __m256i in[4], y[4], v[8];
        LoadBlocks(x, p.blocks, in);
        const unsigned outside = fixed_lanes::Matrix<Avx2>(in, y);
        unsigned unfit = 0;
        for (int lane = 0; lane < p.blocks; lane++)
            if (outside >> lane & 1 && !ReplaceLane(x[lane], lane, y)) unfit |= 1u << lane;
        fixed_lanes::RingValues<Avx2>(y, v);
        // Blocks that do not fit 16 bits are rare: the usual pair takes no
        // look at them.
        if (__builtin_expect(unfit | stopped, 0)) {
            EmitLanesStopping(v, p, unfit, &stopped, &saturated);
            continue;
        }
        for (int lane = 0; lane < p.blocks; lane++) EmitLane(v, p, lane);
    }
    return saturated;
}

uint32_t FixedToQ14Avx2(const float* in, int32_t stride, int32_t rows, int32_t count,
                        int16_t* out) {
    const __m256 limit = _mm256_set1_ps(32767.0f);
    // The samples at and above the count are not read (masked loads read
    // nothing outside their lanes), and are zero: each group of 8 has the
    // lanes below the count, the same in every row; the halves of a row
    // (16 samples) beyond the count are stored as zeros.
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i mask[4];
    for (int g = 0; g < 4; g++)
        mask[g] = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - 8 * g), lane);
    const int halves = count <= 0 ? 0 : count <= 16 ? 1 : 2;
    // The largest and smallest Q14 sample of all rows.
    __m256i top = Avx2::Zero(), bottom = top;
    int16_t* row = out;
    for (int32_t r = 0; r < rows; r++, in += stride, row += 32) {
        for (int h = 0; h < 2; h++) {
            if (h >= halves) {
                Avx2::Store(row + 16 * h, Avx2::Zero());
                continue;
            }
            __m256 lo = _mm256_maskload_ps(in + 16 * h, mask[2 * h]);
            __m256 hi = _mm256_maskload_ps(in + 16 * h + 8, mask[2 * h + 1]);
            // NaN to zero, the upper limit in float; the conversion rounds to
            // nearest even and gives INT32_MIN below its range, which the
            // saturating pack turns into -32768.
            lo = _mm256_min_ps(_mm256_and_ps(lo, _mm256_cmp_ps(lo, lo, _CMP_ORD_Q)), limit);
            hi = _mm256_min_ps(_mm256_and_ps(hi, _mm256_cmp_ps(hi, hi, _CMP_ORD_Q)), limit);
            const __m256i packed =
                _mm256_packs_epi32(_mm256_cvtps_epi32(lo), _mm256_cvtps_epi32(hi));
            Avx2::Store(row + 16 * h, _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
            top = _mm256_max_epi16(top, packed);
            bottom = _mm256_min_epi16(bottom, packed);
        }
    }
    // A sample at a limit is rare: only then are the rows looked at one by one.
    const __m256i rails = _mm256_or_si256(_mm256_cmpeq_epi16(top, _mm256_set1_epi16(32767)),
                                          _mm256_cmpeq_epi16(bottom, _mm256_set1_epi16(-32768)));
    return _mm256_movemask_epi8(rails) ? FixedRowsAtLimit(out, rows) : 0;
}

void FixedInterleaveAvx2(const int16_t* left, const int16_t* right, int32_t n, int16_t* out) {
    for (int32_t j = 0; j < n; j += 16) {
        const __m256i l = Avx2::Load(left + j), r = Avx2::Load(right + j);
        const __m256i lo = _mm256_unpacklo_epi16(l, r), hi = _mm256_unpackhi_epi16(l, r);
        Avx2::Store(out + 2 * j, _mm256_permute2x128_si256(lo, hi, 0x20));
        Avx2::Store(out + 2 * j + 16, _mm256_permute2x128_si256(lo, hi, 0x31));
    }
}
