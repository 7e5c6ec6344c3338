// SPDX-License-Identifier: BSD-2-Clause
// The Layer III kernels of every processor level against the C kernels: the
// requantisation and mid/side of line runs (band layouts of every sampling
// rate, short-block runs, quantised values beyond the power table), the
// antialias butterflies, and the long and short filterbank transforms over
// every range of subbands, on ordinary, edge and saturating values. Every
// buffer a kernel is given holds exactly what it may touch, between fences
// (guarded_buffer.h): the granule's 576 lines for the requantisation, the
// subbands of the call for the others; the 576 outputs and slots are
// compared whole, so a write outside the call's lines or subbands shows too.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/decoder/init_tables.h"
#include "audio/layer3/band_tables.h"
#include "audio/layer3/layer3_kernels.h"
#include "tests/kernels/guarded_buffer.h"
#include "tests/kernels/kernel_check.h"

namespace {

// Bit-equal, except that any two NaNs count as equal: where two NaNs meet,
// the lanes may carry the other operand's.
bool SameFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || SameBits(&a, &b, sizeof a);
}

// The first index where two float arrays differ, or -1.
long FirstFloatDifference(const float* a, const float* b, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (!SameFloat(a[i], b[i])) return long(i);
    return -1;
}

Layer3Kernels KernelsFor(CpuLevel level) {
    Layer3Kernels k;
    InitLayer3Kernels(&k, level);
    return k;
}

constexpr float kUntouched = 123.0f;

// Runs over a layout of line bounds: the long bands of one sampling rate, or
// the band-and-window runs of a short block, cut after a random number of runs.
struct Runs {
    std::vector<int16_t> bounds;
    std::vector<float> gains;
    int32_t count() const { return int32_t(gains.size()); }
};

Runs MakeRuns(KernelInputs& inputs, int round) {
    Runs r;
    const int version = round % 2, rate = (round / 2) % 3;
    if (round % 3 == 2) {
        // Short block: three runs per band, from line 0 or (mixed) 36.
        const int16_t* bands = ShortBandBounds[version][rate];
        const bool mixed = round % 5 == 0;
        int16_t at = mixed ? 36 : 0;
        r.bounds.push_back(at);
        for (int b = mixed ? 3 : 0; b < 13; b++)
            for (int w = 0; w < 3; w++) r.bounds.push_back(at += bands[b + 1] - bands[b]);
    } else {
        const int16_t* bands = LongBandBounds[version][rate];
        r.bounds.assign(bands, bands + 23);
    }
    const int all = int(r.bounds.size()) - 1;
    const int runs = round % 4 == 0 ? all : inputs.Integer(0, all);
    r.bounds.resize(size_t(runs) + 1);
    for (int i = 0; i < runs; i++) {
        // Gains are powers of 2^(1/4) in the decoder; here also edge values.
        const int e = inputs.Integer(-300, 80);
        r.gains.push_back(round % 7 == 3 ? inputs.Mixed(1.0f) : float(std::pow(2.0, e / 4.0)));
    }
    return r;
}

// A layout's bounds and gains, fenced.
struct RunBuffers {
    RunBuffers(const Runs& r, Placement fence)
        : bounds("run bounds", r.bounds, fence), gains("run gains", r.gains, fence) {}
    Guarded<int16_t> bounds;
    Guarded<float> gains;
};

// Quantised values as Huffman decoding leaves them: in every other round
// only small ones (around the -16..15 and -32..31 that SIMD kernels keep in
// registers), otherwise some large ones too, and some at and beyond the
// table's end.
std::vector<int16_t> MakeQuantized(KernelInputs& inputs, int round) {
    std::vector<int16_t> q(576);
    for (int16_t& v : q) {
        if (round % 2) {
            v = int16_t(inputs.Integer(-33, 32));
            continue;
        }
        const int kind = inputs.Integer(0, 19);
        v = int16_t(kind < 12   ? inputs.Integer(-15, 15)
                    : kind < 18 ? inputs.Integer(-8206, 8206)
                    : kind < 19 ? inputs.Integer(-32768, 32767)
                                : (inputs.Integer(0, 1) ? 1 : -1) * inputs.Integer(8210, 8212));
    }
    return q;
}

// Quantised values for timing, distributed about as in a 128 kbit/s stream:
// mostly small, some above 15, few above 31.
std::vector<int16_t> TypicalQuantized(KernelInputs& inputs) {
    std::vector<int16_t> q(576);
    for (int16_t& v : q) {
        const int kind = inputs.Integer(0, 199);
        v = int16_t(kind < 194   ? inputs.Integer(-7, 7)
                    : kind < 199 ? inputs.Integer(-31, 31)
                                 : inputs.Integer(-500, 500));
    }
    return q;
}

// A power table: the decoder's, or one of edge values.
std::vector<float> MakePowers(KernelInputs& inputs, int round) {
    std::vector<float> powers(2 * kPowerTableLimit + 1);
    if (round % 6 == 5)
        powers = inputs.Floats(powers.size(), 1000.0f, 1);
    else
        for (int i = -kPowerTableLimit; i <= kPowerTableLimit; i++)
            powers[size_t(i + kPowerTableLimit)] = PowerFourThirds[i];
    return powers;
}

TEST(Layer3Kernels, RequantizeEqualsTheCKernel) {
    ReportUntestedLevels();
    InitDecoderTables();
    const Layer3Kernels c = KernelsFor(kCpuC);
    KernelInputs inputs(31);
    for (CpuLevel level : SimdLevels()) {
        const Layer3Kernels simd = KernelsFor(level);
        for (int round = 0; round < 600; round++) {
            const Runs r = MakeRuns(inputs, round);
            const std::vector<int16_t> q = MakeQuantized(inputs, round);
            const std::vector<float> table = MakePowers(inputs, round);
            const Placement fence = kPlacements[round % 2];
            auto run = [&](const Layer3Kernels& k) {
                const RunBuffers b(r, fence);
                const Guarded<int16_t> lines("quantised values", q, fence);
                const Guarded<float> powers("power table", table, fence);
                Guarded<float> out("lines", 576, fence);
                out.Fill(kUntouched);
                k.requantize(lines.data(), powers.data() + kPowerTableLimit, b.bounds.data(),
                             b.gains.data(), r.count(), out.data());
                return out.values();
            };
            const std::vector<float> want = run(c), got = run(simd);
            const long at = FirstFloatDifference(want.data(), got.data(), 576);
            ASSERT_EQ(at, -1) << CpuLevelName(level) << " round " << round << " "
                              << PlacementName(fence) << " line " << at << ": "
                              << want[size_t(at < 0 ? 0 : at)] << " vs "
                              << got[size_t(at < 0 ? 0 : at)];
        }
        const int16_t* bands = LongBandBounds[0][0];
        const std::vector<float> gains(22, 0.5f);
        const std::vector<int16_t> q = TypicalQuantized(inputs);
        std::vector<float> out(576);
        TimeKernel("requantize, 22 bands, typical values", kCpuC, 100000, [&] {
            c.requantize(q.data(), PowerFourThirds, bands, gains.data(), 22, out.data());
        });
        TimeKernel("requantize, 22 bands, typical values", level, 100000, [&] {
            simd.requantize(q.data(), PowerFourThirds, bands, gains.data(), 22, out.data());
        });
    }
}

TEST(Layer3Kernels, MidSideEqualsTheCKernel) {
    InitDecoderTables();
    const Layer3Kernels c = KernelsFor(kCpuC);
    KernelInputs inputs(32);
    for (CpuLevel level : SimdLevels()) {
        const Layer3Kernels simd = KernelsFor(level);
        for (int round = 0; round < 600; round++) {
            const Runs r = MakeRuns(inputs, round);
            std::vector<float> gains1 = r.gains;
            for (float& g : gains1) g = g * inputs.Mixed(2.0f);
            const std::vector<int16_t> q0 = MakeQuantized(inputs, round),
                                       q1 = MakeQuantized(inputs, round / 2);
            const std::vector<float> table = MakePowers(inputs, round);
            const Placement fence = kPlacements[round % 2];
            auto run = [&](const Layer3Kernels& k) {
                const RunBuffers b(r, fence);
                const Guarded<float> g1("side gains", gains1, fence);
                const Guarded<int16_t> l0("mid values", q0, fence), l1("side values", q1, fence);
                const Guarded<float> powers("power table", table, fence);
                Guarded<float> left("left", 576, fence), right("right", 576, fence);
                left.Fill(kUntouched);
                right.Fill(kUntouched);
                k.midSide(l0.data(), l1.data(), powers.data() + kPowerTableLimit, b.bounds.data(),
                          b.gains.data(), g1.data(), r.count(), left.data(), right.data());
                std::vector<float> both = left.values();
                both.insert(both.end(), right.begin(), right.end());
                return both;
            };
            const std::vector<float> want = run(c), got = run(simd);
            const long at = FirstFloatDifference(want.data(), got.data(), 2 * 576);
            ASSERT_EQ(at, -1) << CpuLevelName(level) << " round " << round << " "
                              << PlacementName(fence) << " channel " << at / 576 << " line "
                              << at % 576;
        }
        const int16_t* bands = LongBandBounds[0][0];
        const std::vector<float> gains(22, 0.5f);
        const std::vector<int16_t> q0 = TypicalQuantized(inputs), q1 = TypicalQuantized(inputs);
        std::vector<float> out(2 * 576);
        auto run = [&](const Layer3Kernels& k) {
            k.midSide(q0.data(), q1.data(), PowerFourThirds, bands, gains.data(), gains.data(), 22,
                      out.data(), out.data() + 576);
        };
        TimeKernel("mid/side, 22 bands, typical values", kCpuC, 100000, [&] { run(c); });
        TimeKernel("mid/side, 22 bands, typical values", level, 100000, [&] { run(simd); });
    }
}

TEST(Layer3Kernels, AntialiasEqualsTheCKernel) {
    const Layer3Kernels c = KernelsFor(kCpuC);
    KernelInputs inputs(33);
    for (CpuLevel level : SimdLevels()) {
        const Layer3Kernels simd = KernelsFor(level);
        for (int round = 0; round < 400; round++) {
            const int32_t n = round % 33;
            // The n subbands' values: the butterflies reach no further.
            const std::vector<float> values = inputs.Floats(18 * size_t(n), 5000.0f, round % 3);
            const Placement fence = kPlacements[round % 2];
            auto run = [&](const Layer3Kernels& k) {
                const Guarded<float> v("spectral values", values, fence);
                k.antialias(v.data(), n);
                return v.values();
            };
            const std::vector<float> want = run(c), got = run(simd);
            const long at = FirstFloatDifference(want.data(), got.data(), want.size());
            ASSERT_EQ(at, -1) << CpuLevelName(level) << " round " << round << " n " << n << " "
                              << PlacementName(fence) << " value " << at;
        }
        std::vector<float> values = inputs.Floats(576, 1.0f, 0);
        TimeKernel("antialias, 32 subbands", kCpuC, 200000,
                   [&] { c.antialias(values.data(), 32); });
        TimeKernel("antialias, 32 subbands", level, 200000,
                   [&] { simd.antialias(values.data(), 32); });
    }
}

// One filterbank call: a subband range, the transformed bound, a window, and
// the spectral and overlap values.
struct FilterbankCase {
    int32_t first, transformed, end;
    std::vector<float> window, spectrum, overlap;
};

FilterbankCase MakeFilterbankCase(KernelInputs& inputs, int round) {
    FilterbankCase f;
    f.first = 2 * inputs.Integer(0, 15);
    f.end = f.first + 2 * inputs.Integer(1, 16 - f.first / 2);
    f.transformed = round % 4 == 0 ? 32 : inputs.Integer(0, 32);
    const int kind = round % 3;
    const float magnitude = round % 5 == 0 ? 3.0e9f : 2000.0f;
    if (round % 4 == 1) {
        f.window = inputs.Floats(36, 6.0f, kind);
    } else {
        const int type = round % 4 == 0 ? 0 : round % 4 == 2 ? 1 : 3;
        f.window.assign(LongWindows[type], LongWindows[type] + 36);
    }
    f.spectrum = inputs.Floats(576, magnitude, kind);
    f.overlap = inputs.Floats(576, magnitude, kind);
    return f;
}

// One filterbank kernel call on a case, every buffer fenced: the spectral
// values and the overlap of subbands first..end-1 only, and the slots from
// subband first of slot 0 to subband end - 1 of slot 17. Returns the 576
// slots (the positions outside the call's subbands as they were) and the
// subbands' overlap.
struct FilterbankResult {
    std::vector<float> slots, overlap;
};
FilterbankResult RunFilterbank(const Layer3Kernels& k, bool shortBlocks, const FilterbankCase& f,
                               Placement fence) {
    const size_t first = size_t(f.first), end = size_t(f.end);
    const size_t slotsFirst = first, slotsEnd = 32 * 17 + end;
    const Guarded<float> window("window", f.window, fence);
    const Guarded<float> spectrum("spectrum",
                                  std::vector<float>(f.spectrum.begin() + long(18 * first),
                                                     f.spectrum.begin() + long(18 * end)),
                                  fence);
    const Guarded<float> overlap("overlap",
                                 std::vector<float>(f.overlap.begin() + long(18 * first),
                                                    f.overlap.begin() + long(18 * end)),
                                 fence);
    const Guarded<float> slots("slots", slotsEnd - slotsFirst, fence);
    slots.Fill(kUntouched);
    // The kernels index from subband 0 and slot 0.
    const float* spectrum0 = spectrum.data() - 18 * first;
    float(*overlap0)[18] = reinterpret_cast<float(*)[18]>(overlap.data()) - first;
    float* slots0 = slots.data() - slotsFirst;
    if (shortBlocks)
        k.shortSubbands(spectrum0, f.first, f.transformed, f.end, overlap0, slots0);
    else
        k.longSubbands(spectrum0, window.data(), f.first, f.transformed, f.end, overlap0, slots0);
    FilterbankResult r;
    r.slots.assign(576, kUntouched);
    std::copy(slots.begin(), slots.end(), r.slots.begin() + long(slotsFirst));
    r.overlap = overlap.values();
    return r;
}

// Runs the long (or short) kernels of c and simd on one case and compares the
// slots and the overlap.
void ExpectSameFilterbank(const Layer3Kernels& c, const Layer3Kernels& simd, bool shortBlocks,
                          const FilterbankCase& f, Placement fence, const std::string& where) {
    const FilterbankResult want = RunFilterbank(c, shortBlocks, f, fence);
    const FilterbankResult got = RunFilterbank(simd, shortBlocks, f, fence);
    const long slot = FirstFloatDifference(want.slots.data(), got.slots.data(), 576);
    ASSERT_EQ(slot, -1) << where << " subbands " << f.first << ".." << f.end - 1
                        << " transformed below " << f.transformed << ": slot " << slot / 32
                        << " subband " << slot % 32 << ": "
                        << want.slots[size_t(slot < 0 ? 0 : slot)] << " vs "
                        << got.slots[size_t(slot < 0 ? 0 : slot)];
    const long kept =
        FirstFloatDifference(want.overlap.data(), got.overlap.data(), want.overlap.size());
    ASSERT_EQ(kept, -1) << where << " subbands " << f.first << ".." << f.end - 1
                        << " transformed below " << f.transformed << ": overlap of subband "
                        << f.first + kept / 18 << " value " << kept % 18;
}

TEST(Layer3Kernels, LongAndShortSubbandsEqualTheCKernel) {
    InitDecoderTables();
    const Layer3Kernels c = KernelsFor(kCpuC);
    KernelInputs inputs(34);
    for (CpuLevel level : SimdLevels()) {
        const Layer3Kernels simd = KernelsFor(level);
        for (int round = 0; round < 1500; round++) {
            const FilterbankCase f = MakeFilterbankCase(inputs, round);
            const Placement fence = kPlacements[round % 2];
            const std::string where = std::string(CpuLevelName(level)) + " round " +
                                      std::to_string(round) + " " + PlacementName(fence);
            ExpectSameFilterbank(c, simd, false, f, fence, "long, " + where);
            ExpectSameFilterbank(c, simd, true, f, fence, "short, " + where);
            if (HasFatalFailure()) return;
        }
        std::vector<float> spectrum = inputs.Floats(576, 1.0f, 0);
        std::vector<float> overlap(576), slots(576);
        float(*rows)[18] = reinterpret_cast<float(*)[18]>(overlap.data());
        for (const Layer3Kernels* k : {&c, &simd}) {
            const CpuLevel at = k == &c ? kCpuC : level;
            TimeKernel("long subbands, 32", at, 50000, [&] {
                k->longSubbands(spectrum.data(), LongWindows[0], 0, 32, 32, rows, slots.data());
            });
            TimeKernel("short subbands, 32", at, 50000,
                       [&] { k->shortSubbands(spectrum.data(), 0, 32, 32, rows, slots.data()); });
        }
    }
}

} // namespace
