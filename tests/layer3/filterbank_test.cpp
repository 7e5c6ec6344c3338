// SPDX-License-Identifier: BSD-2-Clause
// Antialias, the two IMDCT kernels against their defining sums, the window
// tables, and the hybrid filterbank's subband counts, overlap and mixed blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "audio/layer3/hybrid_filterbank.h"
#include "audio/layer3/layer3_tables.h"
#include "tests/layer3/layer3_test_util.h"

namespace {

// Feeds repeatable pseudo-random spectra to the Layer III synthesis steps and compares the results
// with cosine sums and window formulas evaluated in double. The hybrid filterbank tests then build
// their expectations from those same kernels and tables, so a fault in a kernel shows up in the
// earlier tests and a fault in sequencing in the later ones. The fixture's frame carries overlap
// and previousCount from one granule to the next, so the order of Granule calls within a test
// matters.
constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator, the same on every platform.
struct Lcg {
    // Unsigned arithmetic wraps modulo 2^32, which keeps the sequence well defined.
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits give 0 to 2^24 - 1; after the shift and division the result lies in [-1,
        // 1) and is exact in a float.
        return float(int32_t(state >> 8) - (1 << 23)) / float(1 << 23);
    }
};

// The factor changes sign between entries 8 and 9. That lets Imdct36 return a symmetric first half
// although the true sum is antisymmetric there.
TEST(ImdctScale, Values) {
    Layer3TestFrame s;
    const struct {
        int i;
        float value;
    } cases[] = {{0, 0.37004679f}, {4, 1.30656302f},   {8, 5.7313962f},
                 {9, -5.7313962f}, {22, -0.54119611f}, {35, -0.33908543f}};
    for (auto c : cases) EXPECT_FLOAT_EQ(ImdctScale[c.i], c.value) << c.i;
}

TEST(Imdct36, MatchesTheDefiningSum) {
    Layer3TestFrame s;
    Lcg rng{12345};
    for (int trial = 0; trial < 50; trial++) {
        float in[18], x[18], y[36];
        // The reference sum reads in, so it does not depend on what Imdct36 leaves in x.
        for (int k = 0; k < 18; k++) in[k] = x[k] = rng.Next() * 1000.0f;
        Imdct36(x, y);
        for (int i = 0; i < 36; i++) {
            double sum = 0, magnitude = 0;
            for (int k = 0; k < 18; k++) {
                double c = std::cos(kPi / 72 * (2 * i + 19) * (2 * k + 1));
                sum += in[k] * c;
                magnitude += std::fabs(in[k]);
            }
            // Imdct36 leaves out a factor per output, restored here by ImdctScale. The tolerance
            // follows the summed input magnitudes because cancellation can bring the sum itself
            // close to zero.
            ASSERT_NEAR(double(y[i]) * ImdctScale[i], sum, 2e-6 * magnitude) << trial << " " << i;
        }
    }
}

// Exact equality is intended: outputs 0 to 17 mirror around 8.5 and outputs 18 to 35 around 26.5,
// for example y[17] equals y[0] and y[35] equals y[18].
TEST(Imdct36, SymmetricOutputs) {
    Layer3TestFrame s;
    Lcg rng{7};
    float x[18], y[36];
    for (float& v : x) v = rng.Next();
    Imdct36(x, y);
    for (int i = 0; i < 9; i++) EXPECT_EQ(y[17 - i], y[i]);
    for (int i = 0; i < 18; i++) EXPECT_EQ(y[35 - i], y[18 + i]);
}

TEST(Imdct12, MatchesTheDefiningSum) {
    Layer3TestFrame s;
    Lcg rng{99};
    for (int trial = 0; trial < 50; trial++) {
        float x[18], z[36];
        for (float& v : x) v = rng.Next() * 1000.0f;
        for (float& v : z) v = 555.0f; // overwritten
        Imdct12(x, z);
        double expected[36] = {};
        double magnitude = 0;
        for (int w = 0; w < 3; w++)
            for (int i = 0; i < 12; i++) {
                double y = 0;
                for (int k = 0; k < 6; k++) {
                    y += x[6 * w + k] * std::cos(kPi / 24 * (2 * i + 7) * (2 * k + 1));
                    // This runs once for each of the 12 outputs, so every input counts twelve
                    // times and the bound is 1.2e-5 of the summed input magnitudes.
                    magnitude += std::fabs(x[6 * w + k]);
                }
                // Each short window spans 12 outputs and starts 6 after the one before: 6 to 17,
                // 12 to 23 and 18 to 29. Overlapping parts add up, and the sine window is already
                // included in what Imdct12 returns.
                expected[6 + 6 * w + i] += y * std::sin((i + 0.5) * kPi / 12);
            }
        for (int i = 0; i < 36; i++)
            ASSERT_NEAR(z[i], expected[i], 1e-6 * magnitude) << trial << " " << i;
        // No short window reaches the first or last six outputs, so they must be exactly zero and
        // not the 555 put there beforehand.
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(z[i], 0.0f);
            EXPECT_EQ(z[30 + i], 0.0f);
        }
    }
}

TEST(Antialias, MatchesTheStandardButterfly) {
    Layer3TestFrame s;
    const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    Lcg rng{2024};
    float values[576], original[576];
    for (int i = 0; i < 576; i++) original[i] = values[i] = rng.Next() * 100.0f;
    AntialiasSubbands(values, 5);
    for (int b = 1; b < 5; b++)
        for (int i = 0; i < 8; i++) {
            double cs = 1 / std::sqrt(1 + c[i] * c[i]), ca = c[i] * cs;
            double lower = original[18 * b - 1 - i], upper = original[18 * b + i];
            EXPECT_NEAR(values[18 * b - 1 - i], lower * cs - upper * ca, 2e-5) << b << " " << i;
            EXPECT_NEAR(values[18 * b + i], upper * cs + lower * ca, 2e-5) << b << " " << i;
        }
    // Lines away from the boundaries, and boundaries from 5 on, are untouched.
    for (int b = 0; b < 5; b++)
        for (int i = 8; i < 10; i++) EXPECT_EQ(values[18 * b + i], original[18 * b + i]);
    for (int i = 18 * 5 - 8; i < 576; i++) ASSERT_EQ(values[i], original[i]) << i;
}

// The tables hold the window times ImdctScale, so one multiplication both windows and rescales an
// Imdct36 output. Window 3 is the time reverse of window 1 apart from that factor.
TEST(Windows, Tables) {
    Layer3TestFrame s;
    for (int i = 0; i < 36; i++) {
        const double sLong = std::sin((i + 0.5) * kPi / 36) * ImdctScale[i];
        EXPECT_FLOAT_EQ(LongWindows[0][i], float(sLong)) << i;
        EXPECT_FLOAT_EQ(LongWindows[1][i],
                        i < 18   ? float(sLong)
                        : i < 24 ? ImdctScale[i]
                        : i < 30 ? float(std::sin((i - 18 + 0.5) * kPi / 12) * ImdctScale[i])
                                 : 0.0f)
            << i;
        EXPECT_FLOAT_EQ(LongWindows[3][i],
                        i < 6    ? 0.0f
                        : i < 12 ? float(std::sin((i - 6 + 0.5) * kPi / 12) * ImdctScale[i])
                        : i < 18 ? ImdctScale[i]
                                 : float(sLong))
            << i;
    }
}

// The hybrid filterbank on the records of a single-channel frame.
class Filterbank : public testing::Test {
  protected:
    void SetUp() override { s.SetHeader(1, 0, 3); }
    // Runs one granule with k as the incoming subband count. HybridFilterbank replaces
    // activeSubbands with the number of subbands it wrote and stores the bounded k in
    // previousCount for the next call.
    void Granule(int blockType, bool mixed, int32_t k) {
        Layer3SideInfo& si = s->sideInfo;
        si.windowSwitchingFlag[0] = blockType != 0;
        si.blockType[0] = blockType;
        si.mixedBlockFlag[0] = mixed;
        s->layer3.activeSubbands[0] = k;
        for (float& v : s->layer3.subbandSamples[0]) v = 777.0f; // marks what is not written
        HybridFilterbank(s.context(), 0, 0);
    }
    // Output is ordered by time slot, 32 subbands to a slot: slot 2 of subband 3 is sample 67.
    float Slot(int t, int sb) { return s->layer3.subbandSamples[0][32 * t + sb]; }
    // Lines above the given subbands are zero, to agree with the count later passed to Granule.
    void Fill(int subbands, uint32_t seed) {
        Lcg rng{seed};
        for (int i = 0; i < 576; i++)
            s->layer3.spectrum[0][i] = i < 18 * subbands ? rng.Next() : 0.0f;
    }
    Layer3TestFrame s;
};

TEST_F(Filterbank, ImpulseInLineZero) {
    s->layer3.spectrum[0][0] = 1.0f;
    Granule(0, false, 1);
    for (int t = 0; t < 18; t++) {
        double x = std::cos(kPi / 72 * (2 * t + 19));
        EXPECT_NEAR(Slot(t, 0), x * std::sin((t + 0.5) * kPi / 36), 1e-6) << t;
    }
    EXPECT_EQ(s->layer3.activeSubbands[0], 2);
    EXPECT_EQ(s->layer3.previousCount[0], 1);
}

TEST_F(Filterbank, AllZeroGranuleAfterALoudOneReleasesTheOverlap) {
    Fill(32, 5);
    Granule(0, false, 32);
    // Saved now because the next granule outputs this overlap and then replaces it.
    float kept[32][18];
    for (int sb = 0; sb < 32; sb++)
        for (int t = 0; t < 18; t++) kept[sb][t] = s->overlap[0][sb][t];
    for (float& v : s->layer3.spectrum[0]) v = 0.0f;
    Granule(0, false, 1);
    // Although only one subband is active, all 32 are written, since the previous granule left
    // overlap in each.
    EXPECT_EQ(s->layer3.activeSubbands[0], 32);
    EXPECT_EQ(s->layer3.previousCount[0], 1);
    for (int sb = 0; sb < 32; sb++)
        for (int t = 0; t < 18; t++) {
            // Odd slots of odd subbands are negated on output, while the stored overlap keeps its
            // sign.
            float expected = (sb & 1) && (t & 1) ? -kept[sb][t] : kept[sb][t];
            ASSERT_EQ(Slot(t, sb), expected) << sb << " " << t;
            ASSERT_EQ(s->overlap[0][sb][t], 0.0f);
        }
    // The next silent granule writes two subbands of zeros only.
    Granule(0, false, 1);
    EXPECT_EQ(s->layer3.activeSubbands[0], 2);
    EXPECT_EQ(Slot(0, 0), 0.0f);
    EXPECT_EQ(Slot(0, 2), 777.0f);
}

TEST_F(Filterbank, LongBlockWithThreeSubbands) {
    Fill(3, 11);
    float spectrum[576];
    for (int i = 0; i < 576; i++) spectrum[i] = s->layer3.spectrum[0][i];
    s->layer3.previousCount[0] = 3;
    Granule(0, false, 3);
    // Three subbands become four: the count is rounded up to even.
    EXPECT_EQ(s->layer3.activeSubbands[0], 4);
    // Boundaries 1 and 2 antialiased, then the transform with the normal window.
    AntialiasSubbands(spectrum, 3);
    for (int sb = 0; sb < 3; sb++) {
        float x[18], y[36];
        for (int i = 0; i < 18; i++) x[i] = spectrum[18 * sb + i];
        Imdct36(x, y);
        for (int t = 0; t < 18; t++) {
            // Two floats multiply exactly in double, so the product is rounded only once and can
            // be compared exactly.
            float expected = float(double(y[t]) * LongWindows[0][t]);
            if ((sb & 1) && (t & 1)) expected = -expected;
            ASSERT_EQ(Slot(t, sb), expected) << sb << " " << t;
            ASSERT_EQ(s->overlap[0][sb][t], float(double(y[18 + t]) * LongWindows[0][18 + t]));
        }
    }
    for (int t = 0; t < 18; t++) {
        EXPECT_EQ(Slot(t, 3), 0.0f); // zero input, zero overlap
        EXPECT_EQ(Slot(t, 4), 777.0f);
    }
}

// A pure short block gets no antialiasing, so the untouched spectrum goes straight into Imdct12.
TEST_F(Filterbank, ShortBlockWithThreeSubbands) {
    Fill(3, 13);
    float spectrum[576];
    for (int i = 0; i < 576; i++) spectrum[i] = s->layer3.spectrum[0][i];
    for (int t = 0; t < 18; t++) s->overlap[0][3][t] = float(t + 1); // released by subband 3
    // A previous count of 4 makes subband 3 deliver its planted overlap although only three
    // subbands are active.
    s->layer3.previousCount[0] = 4;
    Granule(2, false, 3);
    EXPECT_EQ(s->layer3.activeSubbands[0], 4);
    for (int sb = 0; sb < 3; sb++) {
        float z[36];
        Imdct12(spectrum + 18 * sb, z);
        for (int t = 0; t < 18; t++) {
            float expected = (sb & 1) && (t & 1) ? -z[t] : z[t];
            ASSERT_EQ(Slot(t, sb), expected) << sb << " " << t;
            ASSERT_EQ(s->overlap[0][sb][t], z[18 + t]);
        }
    }
    for (int t = 0; t < 18; t++) {
        EXPECT_EQ(Slot(t, 3), (t & 1) ? -float(t + 1) : float(t + 1));
        EXPECT_EQ(s->overlap[0][3][t], 0.0f);
    }
}

// Mixed type-2 block: only the boundary between subbands 0 and 1 is
// antialiased; subbands 0 and 1 use the normal window, 2 and up the short
// transform.
TEST_F(Filterbank, MixedBlock) {
    Fill(6, 17);
    float spectrum[576];
    for (int i = 0; i < 576; i++) spectrum[i] = s->layer3.spectrum[0][i];
    Granule(2, true, 6);
    EXPECT_EQ(s->layer3.activeSubbands[0], 6);
    AntialiasSubbands(spectrum, 2);
    for (int sb = 0; sb < 6; sb++) {
        float out[36];
        // Stays null for the short transform, whose output is already windowed.
        const float* window = nullptr;
        if (sb < 2) {
            float x[18];
            for (int i = 0; i < 18; i++) x[i] = spectrum[18 * sb + i];
            Imdct36(x, out);
            window = LongWindows[0];
        } else {
            Imdct12(spectrum + 18 * sb, out);
        }
        for (int t = 0; t < 18; t++) {
            float expected = window ? float(double(out[t]) * window[t]) : out[t];
            if ((sb & 1) && (t & 1)) expected = -expected;
            ASSERT_EQ(Slot(t, sb), expected) << sb << " " << t;
        }
    }
}

// Type 1 with mixed_block_flag: subbands 0 and 1 normal, the others start.
TEST_F(Filterbank, StartBlockMixed) {
    Fill(4, 19);
    float spectrum[576];
    for (int i = 0; i < 576; i++) spectrum[i] = s->layer3.spectrum[0][i];
    Granule(1, true, 4);
    AntialiasSubbands(spectrum, 4);
    for (int sb = 0; sb < 4; sb++) {
        float x[18], y[36];
        for (int i = 0; i < 18; i++) x[i] = spectrum[18 * sb + i];
        Imdct36(x, y);
        const float* window = sb < 2 ? LongWindows[0] : LongWindows[1];
        for (int t = 0; t < 18; t++)
            ASSERT_EQ(s->overlap[0][sb][t], float(double(y[18 + t]) * window[18 + t])) << sb;
    }
}

// Both counts are cut to 32, as 32 subbands of 18 lines fill the 576 entries.
TEST_F(Filterbank, CountsOutOfRangeAreBounded) {
    Fill(32, 23);
    s->layer3.previousCount[0] = 1000;
    Granule(0, false, 77);
    EXPECT_EQ(s->layer3.activeSubbands[0], 32);
    EXPECT_EQ(s->layer3.previousCount[0], 32);
}

} // namespace
