// SPDX-License-Identifier: BSD-2-Clause
// The fixed-point synthesis kernels of every processor level against the C
// kernels, bit for bit: the synthesis of 1 to 18 blocks (ring values, ring
// offsets and PCM) over blocks of many kinds, among them blocks whose stage
// values leave 16 bits (the packed kernels then take the exact matrixing,
// lane by lane) and rings that drive the windowing into saturation; the Q14
// rounding with its counts, ties, saturation and NaN; the interleaving. Every
// buffer a kernel is given holds exactly what it may touch, between fences
// (guarded_buffer.h).
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "audio/decoder/init_tables.h"
#include "audio/decoder/synthesis/synthesis_fixed.h"
#include "tests/kernels/guarded_buffer.h"
#include "tests/kernels/kernel_check.h"

namespace {

FixedSynthesisKernels KernelsFor(CpuLevel level) {
    FixedSynthesisKernels k;
    InitFixedSynthesisKernels(&k, level);
    return k;
}

int16_t Clamp16(int v) {
    return int16_t(std::max(-32768, std::min(32767, v)));
}

// The mirrored difference x[i] - x[31 - i] that gives stage one's b[i] the
// value target, or 0 when none does.
int DifferenceFor(int i, int target) {
    const int shift = FixedStageShift(i);
    for (int d = -32768; d <= 32767; d++) {
        int b = (d * FixedStage.multiplier[i] + (1 << (shift - 1))) >> shift;
        if (i == 15) b *= 3;
        if (b == target) return d;
    }
    return 0;
}

// A block whose stage-two values e[2p], e[2p + 1] (or g[2p], g[2p + 1]) are
// both -32768 while every other stage value fits 16 bits: only the check of
// pmaddwd's pair sum 2^31 against the first even row sends it to the exact
// matrixing. Sometimes one sample is one off, and the block fits.
void MinimumStageTwoPair(KernelInputs& in, int16_t* x) {
    std::fill(x, x + 32, int16_t(0));
    const int p = in.Integer(0, 3);
    for (int i : {2 * p, 2 * p + 1}) {
        if (in.Integer(0, 1)) {
            // e[i] = x[i] + x[31 - i] + x[15 - i] + x[16 + i], no differences.
            x[i] = x[31 - i] = x[15 - i] = x[16 + i] = -8192;
        } else {
            // g[i] = b[i] + b[15 - i]; b[15] comes in steps of 3.
            const int upper = 15 - i == 15 ? -16383 : -16384;
            for (int j : {i, 15 - i}) {
                const int d = DifferenceFor(j, j == i ? -32768 - upper : upper);
                x[j] = int16_t(d / 2);
                x[31 - j] = int16_t(d / 2 - d);
            }
        }
    }
    if (in.Integer(0, 3) == 0) x[in.Integer(0, 31)] += int16_t(in.Integer(0, 1) ? 1 : -1);
}

struct BlockKind {
    const char* name;
    void (*fill)(KernelInputs&, int16_t*);
};

const BlockKind kBlockKinds[] = {
    {"full range",
     [](KernelInputs& in, int16_t* x) {
         for (int n = 0; n < 32; n++) x[n] = int16_t(in.Integer(-32768, 32767));
     }},
    {"extremes",
     [](KernelInputs& in, int16_t* x) {
         const int16_t values[] = {-32768, 32767, 0, -32767};
         for (int n = 0; n < 32; n++) x[n] = values[in.Integer(0, 3)];
     }},
    {"mirrored differences",
     [](KernelInputs& in, int16_t* x) {
         for (int i = 0; i < 16; i++) {
             const int a = in.Integer(3000, 32767) * (in.Integer(0, 1) ? 1 : -1);
             x[i] = int16_t(a);
             x[31 - i] = int16_t(-a);
         }
     }},
    {"mirrored around the stage-one limits",
     [](KernelInputs& in, int16_t* x) {
         // Differences near where b[11..15] leave 16 bits.
         const int limits[] = {28020, 22079, 15925, 9617, 3216};
         std::fill(x, x + 32, int16_t(0));
         for (int i = 11; i < 16; i++) {
             const int d = limits[i - 11] + in.Integer(-4, 4);
             const int a = in.Integer(-2000, 2000);
             x[i] = Clamp16(a + d / 2);
             x[31 - i] = Clamp16(a - d + d / 2);
         }
     }},
    {"minimum pairs into stage two",
     [](KernelInputs& in, int16_t* x) {
         // e[i] = x[i] + x[31 - i] + x[15 - i] + x[16 + i]: pairs of lanes at
         // -32768, and around it.
         std::fill(x, x + 32, int16_t(0));
         for (int i = 0; i < 2; i++) {
             const int e = -32768 + in.Integer(0, 1) * in.Integer(0, 3);
             x[i] = int16_t(e / 2);
             x[15 - i] = int16_t(e - e / 2);
         }
     }},
    {"pairs of minimum stage-two values", MinimumStageTwoPair},
    {"stage-two sums around full scale",
     [](KernelInputs& in, int16_t* x) {
         const int sign = in.Integer(0, 1) ? 1 : -1;
         std::fill(x, x + 32, int16_t(0));
         for (int n : {0, 31, 15, 16}) x[n] = int16_t(sign * (8192 + in.Integer(-4, 3)));
     }},
    {"ordinary material",
     [](KernelInputs& in, int16_t* x) {
         const int level = 1 << in.Integer(6, 14);
         for (int n = 0; n < 32; n++) x[n] = int16_t(in.Integer(-level, level) / (1 + n / 3));
     }},
    {"sparse",
     [](KernelInputs& in, int16_t* x) {
         std::fill(x, x + 32, int16_t(0));
         x[in.Integer(0, 31)] = int16_t(in.Integer(-32768, 32767));
     }},
};
constexpr int kBlockKindCount = int(sizeof kBlockKinds / sizeof kBlockKinds[0]);

// A ring of random values: ordinary, or all at the extremes, which drives
// most windowed sums past 16 bits.
void FillRing(KernelInputs& in, bool extremes, int16_t* ring) {
    for (int p = 0; p < 1024; p++)
        ring[p] = extremes ? int16_t(in.Integer(0, 1) ? 32767 : -32768)
                           : int16_t(in.Integer(-12000, 12000));
}

// The input and state of one channel in a synthesis call, for the C kernel
// and a SIMD one alike.
struct ChannelCase {
    std::vector<int16_t> x;
    std::vector<int16_t> ring;
    int32_t offset;
    std::vector<int16_t> out;
};

// n blocks of the kind (or of a kind per block past the last kind), a random
// ring and offset.
ChannelCase MakeChannelCase(KernelInputs& in, int kind, int n, bool extremeRing) {
    ChannelCase c;
    c.x.resize(32 * size_t(n));
    for (int b = 0; b < n; b++) {
        const int k = kind < kBlockKindCount ? kind : in.Integer(0, kBlockKindCount - 1);
        kBlockKinds[k].fill(in, c.x.data() + 32 * b);
    }
    c.ring.resize(1024);
    FillRing(in, extremeRing, c.ring.data());
    c.offset = 64 * in.Integer(0, 15);
    c.out.assign(32 * size_t(n), 0x5A5A);
    return c;
}

// One call for the channels (one or two), every buffer fenced; each
// channel's ring and PCM as the call leaves them. Returns the kernel's bits
// of saturated blocks.
uint64_t Synthesize(const FixedSynthesisKernels& k, std::vector<ChannelCase>& channels, int n,
                    Placement at) {
    std::vector<std::unique_ptr<Guarded<int16_t>>> buffers;
    auto guard = [&](const char* name, size_t ch, const std::vector<int16_t>& v, size_t align) {
        buffers.push_back(std::make_unique<Guarded<int16_t>>(
            std::string(name) + " " + std::to_string(ch), v, at, align));
        return buffers.back()->data();
    };
    Guarded<FixedSynthesisChannel> parts("channels", channels.size(), at);
    for (size_t ch = 0; ch < channels.size(); ch++) {
        ChannelCase& c = channels[ch];
        parts[ch] = {guard("samples", ch, c.x, 2), guard("ring", ch, c.ring, 64), c.offset,
                     guard("PCM", ch, c.out, 2)};
    }
    const uint64_t saturated = k.synthesize(parts.data(), int32_t(channels.size()), n);
    for (size_t ch = 0; ch < channels.size(); ch++) {
        channels[ch].ring = buffers[3 * ch + 1]->values();
        channels[ch].out = buffers[3 * ch + 2]->values();
    }
    return saturated;
}

// The same without fences, for timing.
void SynthesizeUnfenced(const FixedSynthesisKernels& k, std::vector<ChannelCase>& channels, int n) {
    FixedSynthesisChannel parts[2] = {};
    for (size_t ch = 0; ch < channels.size(); ch++)
        parts[ch] = {channels[ch].x.data(), channels[ch].ring.data(), channels[ch].offset,
                     channels[ch].out.data()};
    k.synthesize(parts, int32_t(channels.size()), n);
}

TEST(FixedSynthesisKernels, SynthesizeEqualsTheCKernel) {
    ReportUntestedLevels();
    InitDecoderTables();
    const FixedSynthesisKernels c = KernelsFor(kCpuC);
    KernelInputs inputs(21);
    for (CpuLevel level : SimdLevels()) {
        const FixedSynthesisKernels simd = KernelsFor(level);
        // One kind per call, then every block of a call of its own kind, so
        // that blocks in the exact matrixing sit in a register beside blocks
        // in the lanes; one or two channels, whose blocks share registers.
        // The bits of blocks whose ring values saturated must agree too;
        // both kinds of block occur.
        int saturatedBlocks = 0, fittingBlocks = 0;
        for (int kind = 0; kind <= kBlockKindCount; kind++) {
            SCOPED_TRACE(kind < kBlockKindCount ? kBlockKinds[kind].name : "mixed kinds");
            for (int round = 0; round < 150; round++) {
                const int n = 1 + round % kMaxFixedBlocks;
                std::vector<ChannelCase> want;
                for (int ch = 0; ch < 1 + round % 2; ch++)
                    want.push_back(MakeChannelCase(inputs, kind, n, round % 3 == 0));
                std::vector<ChannelCase> got = want;
                const Placement fence = kPlacements[round % 2];
                const uint64_t saturated = Synthesize(c, want, n, fence);
                ASSERT_EQ(Synthesize(simd, got, n, fence), saturated)
                    << CpuLevelName(level) << " round " << round << ": saturated blocks";
                const int blocks = n * int(want.size());
                saturatedBlocks += __builtin_popcountll(saturated);
                fittingBlocks += blocks - __builtin_popcountll(saturated);
                for (size_t ch = 0; ch < want.size(); ch++) {
                    const long ringAt =
                        FirstDifference(want[ch].ring.data(), got[ch].ring.data(), 1024);
                    ASSERT_EQ(ringAt, -1)
                        << CpuLevelName(level) << " round " << round << " channel " << ch << " ("
                        << n << " blocks, offset " << want[ch].offset << ", "
                        << PlacementName(fence) << "): ring value " << ringAt;
                    const std::vector<int16_t>& a = want[ch].out;
                    const std::vector<int16_t>& b = got[ch].out;
                    const long at = FirstDifference(a.data(), b.data(), a.size());
                    ASSERT_EQ(at, -1)
                        << CpuLevelName(level) << " round " << round << " channel " << ch << " ("
                        << n << " blocks, offset " << want[ch].offset << "): PCM " << at << ", "
                        << a[size_t(at < 0 ? 0 : at)] << " vs " << b[size_t(at < 0 ? 0 : at)];
                }
            }
        }
        EXPECT_GT(saturatedBlocks, 0);
        EXPECT_GT(fittingBlocks, 0);
        for (int channels : {1, 2}) {
            for (int n : {18, 3, 1}) {
                std::vector<ChannelCase> cases;
                for (int ch = 0; ch < channels; ch++)
                    cases.push_back(MakeChannelCase(inputs, 7, n, false)); // ordinary material
                const std::string name = "fixed synthesize, " + std::to_string(channels) + " x " +
                                         std::to_string(n) + " blocks";
                TimeKernel(name, kCpuC, 200000 / (n * channels * 10),
                           [&] { SynthesizeUnfenced(c, cases, n); });
                TimeKernel(name, level, 200000 / (n * channels),
                           [&] { SynthesizeUnfenced(simd, cases, n); });
            }
        }
    }
}

// Float samples for the Q14 rounding: ordinary values, the float kernels'
// edge values (zeros, denormals, huge values, the largest floats), and the
// values where the rounding and the saturation turn.
std::vector<float> RoundingInputs(KernelInputs& in, size_t count, int kind) {
    static const float kTurns[] = {0.5f,
                                   1.5f,
                                   2.5f,
                                   -0.5f,
                                   -1.5f,
                                   -2.5f,
                                   32766.5f,
                                   32767.0f,
                                   32767.5f,
                                   32768.0f,
                                   -32767.5f,
                                   -32768.0f,
                                   -32768.5f,
                                   -32769.0f,
                                   16383.5f,
                                   -16384.5f,
                                   std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::quiet_NaN(),
                                   -std::numeric_limits<float>::quiet_NaN()};
    std::vector<float> v = in.Floats(count, kind == 0 ? 9000.0f : 60000.0f, kind == 2 ? 2 : 1);
    if (kind == 3)
        for (float& f : v) f = kTurns[in.Integer(0, int(sizeof kTurns / sizeof kTurns[0]) - 1)];
    return v;
}

TEST(FixedSynthesisKernels, ToQ14EqualsTheCKernel) {
    const FixedSynthesisKernels c = KernelsFor(kCpuC);
    KernelInputs inputs(22);
    for (CpuLevel level : SimdLevels()) {
        const FixedSynthesisKernels simd = KernelsFor(level);
        for (int round = 0; round < 2000; round++) {
            const int rows = 1 + inputs.Integer(0, kMaxFixedBlocks - 1);
            const int stride = round % 2 ? 32 : 64; // Layer III slots, Layer II blocks
            const int count = round % 4 == 0 ? 32 : inputs.Integer(0, 32);
            // The last row ends at its count: the samples above it are not
            // the kernel's to read.
            std::vector<float> in = RoundingInputs(inputs, size_t(stride * rows), round % 4);
            in.resize(size_t(stride * (rows - 1) + count));
            const Placement fence = kPlacements[round % 2];
            uint32_t beyond[2];
            auto run = [&](const FixedSynthesisKernels& k, uint32_t* loud) {
                const Guarded<float> samples("float samples", in, fence);
                Guarded<int16_t> out("Q14 samples", 32 * size_t(rows), fence);
                out.Fill(0x5A5A);
                *loud = k.toQ14(samples.data(), stride, rows, count, out.data());
                return out.values();
            };
            const std::vector<int16_t> outC = run(c, &beyond[0]), outSimd = run(simd, &beyond[1]);
            ASSERT_EQ(beyond[0], beyond[1]) << CpuLevelName(level) << " round " << round
                                            << " count " << count << ": rows beyond 16 bits";
            const long at = FirstDifference(outC.data(), outSimd.data(), outC.size());
            ASSERT_EQ(at, -1) << CpuLevelName(level) << " round " << round << " count " << count
                              << " " << PlacementName(fence) << ": sample " << at;
        }
        const std::vector<float> in = RoundingInputs(inputs, 576, 0);
        int16_t out[576];
        TimeKernel("fixed toQ14, 18 rows", kCpuC, 20000,
                   [&] { c.toQ14(in.data(), 32, 18, 30, out); });
        TimeKernel("fixed toQ14, 18 rows", level, 200000,
                   [&] { simd.toQ14(in.data(), 32, 18, 30, out); });
    }
}

TEST(FixedSynthesisKernels, ToQ14CKernelRoundsEachSampleAndClearsAboveTheCount) {
    const FixedSynthesisKernels c = KernelsFor(kCpuC);
    const float in[4][32] = {{2.5f, -3.5f, 40000.0f, -40000.0f, NAN, 7.0f},
                             {1.5f, 0.49f, -0.51f, 32766.4f, -32767.4f, 1e9f},
                             {1.0f, 2.0f, 32767.5f, 0.0f, 0.0f, 0.0f},
                             {1.0f, 2.0f, 3.0f, -32768.4f, 0.0f, 0.0f}};
    int16_t out[128];
    // Rows 0, 2 and 3 reach a 16-bit limit (row 3 without saturating); row
    // 1 does not (its sample beyond 16 bits lies above the count).
    EXPECT_EQ(c.toQ14(in[0], 32, 4, 5, out), 0xDu);
    const int16_t expected[4][5] = {{2, -4, 32767, -32768, 0},
                                    {2, 0, -1, 32766, -32767},
                                    {1, 2, 32767, 0, 0},
                                    {1, 2, 3, -32768, 0}};
    for (int r = 0; r < 4; r++) {
        for (int n = 0; n < 5; n++) EXPECT_EQ(out[32 * r + n], expected[r][n]) << r << " " << n;
        for (int n = 5; n < 32; n++) EXPECT_EQ(out[32 * r + n], 0) << r << " " << n;
    }
}

TEST(FixedSynthesisKernels, InterleaveEqualsTheCKernel) {
    const FixedSynthesisKernels c = KernelsFor(kCpuC);
    KernelInputs inputs(23);
    for (CpuLevel level : SimdLevels()) {
        const FixedSynthesisKernels simd = KernelsFor(level);
        for (int n : {0, 32, 64, 96, 576}) {
            std::vector<int16_t> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
            for (int j = 0; j < n; j++) {
                left[size_t(j)] = int16_t(inputs.Integer(-32768, 32767));
                right[size_t(j)] = int16_t(inputs.Integer(-32768, 32767));
            }
            for (Placement fence : kPlacements) {
                auto run = [&](const FixedSynthesisKernels& k) {
                    const Guarded<int16_t> l("left", left, fence), r("right", right, fence);
                    Guarded<int16_t> out("interleaved", 2 * size_t(n), fence);
                    k.interleave(l.data(), r.data(), n, out.data());
                    return out.values();
                };
                const std::vector<int16_t> outC = run(c), outSimd = run(simd);
                EXPECT_EQ(FirstDifference(outC.data(), outSimd.data(), outC.size()), -1)
                    << CpuLevelName(level) << " n " << n << " " << PlacementName(fence);
            }
        }
        std::vector<int16_t> left(576, 3), right(576, -3), out(1152);
        TimeKernel("fixed interleave, 576", kCpuC, 20000,
                   [&] { c.interleave(left.data(), right.data(), 576, out.data()); });
        TimeKernel("fixed interleave, 576", level, 200000,
                   [&] { simd.interleave(left.data(), right.data(), 576, out.data()); });
    }
}

} // namespace
