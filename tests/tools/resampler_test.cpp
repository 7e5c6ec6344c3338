// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/zavdecode/resampler.h"
#include "tools/zavdecode/sinc_resampler.h"

namespace zavdecode {
namespace {

const double kPi = 3.14159265358979323846;
// RMS of a full-scale sine, the reference of the dBFS figures.
const double kFullScaleRms = 32767.0 / std::sqrt(2.0);

std::vector<int16_t> Tone(double frequency, int rate, double seconds, double amplitude) {
    std::vector<int16_t> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = ToSample(amplitude * 32767.0 * std::sin(2 * kPi * frequency * double(i) / rate));
    return s;
}

// The resampler's output as it comes, not rounded.
std::vector<double> ResampleUnrounded(ResamplerKind kind, const std::vector<int16_t>& in,
                                      int inRate, int outRate, size_t piece = 4096) {
    ExactLengthResampler r(MakeResampler(kind, inRate, outRate, 1), inRate, outRate, 1);
    std::vector<double> out;
    for (size_t at = 0; at < in.size(); at += piece)
        r.Process(in.data() + at, std::min(piece, in.size() - at), &out);
    r.Flush(&out);
    return out;
}

// Rounded to 16 bits, as the default output is.
std::vector<int16_t> Resample(ResamplerKind kind, const std::vector<int16_t>& in, int inRate,
                              int outRate, size_t piece = 4096) {
    std::vector<int16_t> out;
    for (double v : ResampleUnrounded(kind, in, inRate, outRate, piece)) out.push_back(ToSample(v));
    return out;
}

double Db(double rms) {
    return 20 * std::log10(std::max(rms, 1e-12) / kFullScaleRms);
}

// What is left of x (a stretch away from both ends) after taking out the
// best-fitting sine of frequency f: noise and distortion, in dBFS.
double NoiseAndDistortionDb(const std::vector<int16_t>& x, double f, int rate) {
    size_t skip = size_t(rate / 10), n = x.size() - 2 * skip;
    double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0;
    for (size_t i = skip; i < skip + n; ++i) {
        double c = std::cos(2 * kPi * f * double(i) / rate),
               s = std::sin(2 * kPi * f * double(i) / rate);
        cc += c * c, ss += s * s, cs += c * s, xc += x[i] * c, xs += x[i] * s;
    }
    double det = cc * ss - cs * cs, a = (xc * ss - xs * cs) / det, b = (xs * cc - xc * cs) / det;
    double sum = 0;
    for (size_t i = skip; i < skip + n; ++i) {
        double r = x[i] - a * std::cos(2 * kPi * f * double(i) / rate) -
                   b * std::sin(2 * kPi * f * double(i) / rate);
        sum += r * r;
    }
    return Db(std::sqrt(sum / double(n)));
}

// Everything in x away from both ends, in dBFS.
double LevelDb(const std::vector<int16_t>& x, int rate) {
    size_t skip = size_t(rate / 10);
    double sum = 0;
    for (size_t i = skip; i + skip < x.size(); ++i) sum += double(x[i]) * x[i];
    return Db(std::sqrt(sum / double(x.size() - 2 * skip)));
}

std::vector<ResamplerKind> BandLimited() {
    std::vector<ResamplerKind> kinds{ResamplerKind::kSinc};
    if (ResamplerAvailable(ResamplerKind::kSoxr)) kinds.push_back(ResamplerKind::kSoxr);
    return kinds;
}

// The two cases the band-limited resamplers are held to: a 15 kHz tone
// taken to 22050 Hz must vanish (its alias would be at 7050 Hz), a 1 kHz
// tone taken to 48000 Hz must keep noise and distortion below -90 dBFS.
// Their floor is the rounding of the output to 16 bits (-98 dBFS) and of
// the input (as much again for the tone).
TEST(Resampler, AliasAndDistortionOfBandLimitedResamplers) {
    std::vector<int16_t> high = Tone(15000, 44100, 1.0, 0.9);
    std::vector<int16_t> low = Tone(1000, 44100, 1.0, 0.9);
    for (ResamplerKind kind : BandLimited()) {
        double alias = LevelDb(Resample(kind, high, 44100, 22050), 22050);
        double distortion = NoiseAndDistortionDb(Resample(kind, low, 44100, 48000), 1000, 48000);
        std::printf("%s: 15 kHz to 22050 Hz leaves %.1f dBFS, 1 kHz to 48000 Hz %.1f dBFS "
                    "noise and distortion\n",
                    ResamplerOptionName(kind), alias, distortion);
        EXPECT_LT(alias, -90.0) << ResamplerOptionName(kind);
        EXPECT_LT(distortion, -90.0) << ResamplerOptionName(kind);
    }
}

TEST(Resampler, InterpolatedPhasesKeepTheQuality) {
    // 44100 to 47999 Hz has 47999 phases: the table is interpolated.
    SincResampler probe(44100, 47999, 1);
    EXPECT_TRUE(probe.InterpolatesPhases());
    EXPECT_FALSE(SincResampler(44100, 48000, 1).InterpolatesPhases());
    std::vector<int16_t> out =
        Resample(ResamplerKind::kSinc, Tone(1000, 44100, 1.0, 0.9), 44100, 47999);
    EXPECT_LT(NoiseAndDistortionDb(out, 1000, 47999), -90.0);
}

TEST(Resampler, LengthAndPiecesDoNotMatter) {
    std::vector<int16_t> in = Tone(440, 22050, 0.5, 0.5);
    for (ResamplerKind kind : {ResamplerKind::kSinc, DefaultResampler()}) {
        for (int rate : {48000, 8000, 22050 * 3}) {
            std::vector<int16_t> whole = Resample(kind, in, 22050, rate, in.size());
            EXPECT_EQ(whole.size(), ResampledLength(in.size(), 22050, rate));
            EXPECT_EQ(Resample(kind, in, 22050, rate, 1000), whole) << rate;
            EXPECT_EQ(Resample(kind, in, 22050, rate, 1), whole) << rate;
        }
    }
    EXPECT_EQ(ResampledLength(1152, 44100, 48000), 1254u); // 1253.88
    EXPECT_EQ(ResampledLength(3, 2, 1), 2u);               // 1.5 rounds up
}

TEST(Resampler, OutputKeepsItsPrecision) {
    // The output is handed on unrounded, for outputs of more than 16 bits:
    // most of it lies between 16-bit steps.
    std::vector<int16_t> in = Tone(440, 44100, 0.2, 0.5);
    for (ResamplerKind kind : BandLimited()) {
        std::vector<double> out = ResampleUnrounded(kind, in, 44100, 48000);
        size_t between = 0;
        for (double v : out) between += v != std::nearbyint(v);
        EXPECT_GT(between, out.size() * 9 / 10) << ResamplerOptionName(kind);
    }
}

TEST(Resampler, SeriesAgreeWithTheLibm) {
    for (double x : {0.0, 0.1, 0.25, 0.3, 0.5, 0.75, 1.0, -1.3, 2.6, 1234.567, -99.999})
        EXPECT_NEAR(SincResampler::SinPi(x), std::sin(kPi * x), 1e-13) << x;
    EXPECT_EQ(SincResampler::SinPi(1.0), 0.0);
    EXPECT_NEAR(SincResampler::BesselI0(0), 1.0, 1e-16);
    EXPECT_NEAR(SincResampler::BesselI0(1), 1.2660658777520082, 1e-15);
    EXPECT_NEAR(SincResampler::BesselI0(10), 2815.716628466254, 1e-11);
}

TEST(Resampler, RoundsAndClips) {
    EXPECT_EQ(ToSample(0.5), 0);
    EXPECT_EQ(ToSample(1.5), 2);
    EXPECT_EQ(ToSample(-2.5), -2);
    EXPECT_EQ(ToSample(40000), 32767);
    EXPECT_EQ(ToSample(-40000), -32768);
    EXPECT_EQ(ToSample(std::nan("")), -32768);
}

} // namespace
} // namespace zavdecode
