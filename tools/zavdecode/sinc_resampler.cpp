// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/sinc_resampler.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zavdecode {
namespace {

constexpr double kPi = 3.14159265358979323846;
// libsoxr's high quality: 0 dB to 91.3 % of the lower Nyquist frequency,
// the stop band from the Nyquist frequency on.
constexpr double kPassbandEnd = 0.913;
constexpr double kStopbandBegin = 1.0;
constexpr double kAttenuationDb = 125.0;
// Exact rows while the table stays this small (coefficients).
constexpr size_t kExactTableLimit = 1 << 18;
constexpr size_t kInterpolatedRows = 128;
// Very low output rates would need a filter of millions of taps.
constexpr size_t kMaxHalfTaps = 32768;

// sin(z) for |z| <= pi/4 and cos(z) likewise, by their Taylor series.
double SinSeries(double z) {
    double z2 = z * z, term = z, sum = z;
    for (int k = 1; k <= 12; ++k) {
        term = -term * z2 / double((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

double CosSeries(double z) {
    double z2 = z * z, term = 1.0, sum = 1.0;
    for (int k = 1; k <= 12; ++k) {
        term = -term * z2 / double((2 * k - 1) * (2 * k));
        sum += term;
    }
    return sum;
}

} // namespace

double SincResampler::SinPi(double x) {
    // Reduce to r in [-1, 1]: sin(pi x) has period 2.
    double r = x - 2.0 * std::floor(x * 0.5 + 0.5);
    double sign = 1.0;
    if (r < 0) {
        r = -r;
        sign = -1.0;
    }
    if (r > 0.5) r = 1.0 - r; // sin(pi r) = sin(pi (1 - r)), exact
    if (r <= 0.25) return sign * SinSeries(kPi * r);
    return sign * CosSeries(kPi * (0.5 - r));
}

double SincResampler::BesselI0(double x) {
    double q = x * x / 4.0, term = 1.0, sum = 1.0;
    for (int k = 1; k < 500 && term > sum * 1e-18; ++k) {
        term *= q / (double(k) * double(k));
        sum += term;
    }
    return sum;
}

SincResampler::SincResampler(int inRate, int outRate, int channels) : channels_(size_t(channels)) {
    uint64_t g = std::gcd(uint64_t(inRate), uint64_t(outRate));
    up_ = uint64_t(outRate) / g;
    down_ = uint64_t(inRate) / g;
    // Filter in units of input samples: the lower Nyquist frequency is half
    // a cycle per sample times the ratio when going down.
    double keep = std::min(1.0, double(up_) / double(down_));
    cutoff_ = 0.5 * keep * (kPassbandEnd + kStopbandBegin) / 2.0;
    double transition = 0.5 * keep * (kStopbandBegin - kPassbandEnd);
    beta_ = 0.1102 * (kAttenuationDb - 8.7);
    double taps = (kAttenuationDb - 7.95) / (14.36 * transition);
    half_ = std::min(kMaxHalfTaps, size_t(std::ceil(taps / 2.0)));
    interpolate_ = up_ * 2 * half_ > kExactTableLimit;
    BuildTable();
    // Input before the first frame is silence.
    historyStart_ = -int64_t(half_);
    history_.assign(half_ * channels_, 0.0);
    sums_.assign(channels_, 0.0);
}

double SincResampler::Kernel(double tau) const {
    double edge = double(half_);
    if (tau <= -edge || tau >= edge) return 0.0;
    double x = tau / edge;
    double window = BesselI0(beta_ * std::sqrt(1.0 - x * x)) / BesselI0(beta_);
    double arg = 2.0 * cutoff_ * tau;
    double sinc = arg == 0.0 ? 1.0 : SinPi(arg) / (kPi * arg);
    return 2.0 * cutoff_ * sinc * window;
}

void SincResampler::BuildTable() {
    const size_t taps = 2 * half_;
    // Exact: row p for phase p / up. Interpolated: rows for phases
    // (r - 1) / R, r = 0 .. R + 2, one guard row below and two above.
    rows_ = interpolate_ ? kInterpolatedRows + 3 : size_t(up_);
    table_.assign(rows_ * taps, 0.0);
    for (size_t r = 0; r < rows_; ++r) {
        double phase =
            interpolate_ ? (double(r) - 1.0) / double(kInterpolatedRows) : double(r) / double(up_);
        double* row = &table_[r * taps];
        double sum = 0;
        for (size_t k = 0; k < taps; ++k) {
            // Tap k weighs input frame i - half + 1 + k for output time i + phase.
            double tau = double(k) - double(half_) + 1.0 - phase;
            row[k] = Kernel(tau);
            sum += row[k];
        }
        // Every phase passes a constant unchanged.
        for (size_t k = 0; k < taps; ++k) row[k] /= sum;
    }
}

void SincResampler::DropOldHistory(int64_t keepFrom) {
    int64_t drop = keepFrom - historyStart_;
    // Moving the buffer is worth it only once a good part is stale.
    if (drop < int64_t(8192)) return;
    history_.erase(history_.begin(), history_.begin() + long(size_t(drop) * channels_));
    historyStart_ = keepFrom;
}

void SincResampler::Produce(uint64_t available, std::vector<double>* out) {
    const size_t taps = 2 * half_;
    const size_t ch = channels_;
    for (;;) {
        const uint64_t position = produced_ * down_;
        const int64_t i = int64_t(position / up_);
        const uint64_t phase = position % up_;
        // The last input frame this output needs must be there.
        if (i + int64_t(half_) >= int64_t(available)) break;
        const int64_t first = i - int64_t(half_) + 1;
        const double* x = &history_[size_t(first - historyStart_) * ch];
        std::fill(sums_.begin(), sums_.end(), 0.0);
        if (!interpolate_ && ch == 2) {
            // The common case, with the sums in registers (the same sums,
            // added in the same order, as the general loop below).
            const double* row = &table_[size_t(phase) * taps];
            double left = 0.0, right = 0.0;
            for (size_t k = 0; k < taps; ++k) {
                left += row[k] * x[2 * k];
                right += row[k] * x[2 * k + 1];
            }
            sums_[0] = left;
            sums_[1] = right;
        } else if (!interpolate_) {
            const double* row = &table_[size_t(phase) * taps];
            for (size_t c = 0; c < ch; ++c) {
                double sum = 0.0;
                for (size_t k = 0; k < taps; ++k) sum += row[k] * x[k * ch + c];
                sums_[c] = sum;
            }
        } else {
            double at = double(phase) / double(up_) * double(kInterpolatedRows);
            size_t base = std::min(size_t(at), kInterpolatedRows - 1);
            double u = at - double(base);
            // Cubic Lagrange weights on the rows for base - 1 .. base + 2.
            const double w[4] = {-u * (u - 1.0) * (u - 2.0) / 6.0,
                                 (u + 1.0) * (u - 1.0) * (u - 2.0) / 2.0,
                                 -(u + 1.0) * u * (u - 2.0) / 2.0, (u + 1.0) * u * (u - 1.0) / 6.0};
            for (size_t j = 0; j < 4; ++j) {
                const double* row = &table_[(base + j) * taps];
                for (size_t c = 0; c < ch; ++c) {
                    double s = 0;
                    for (size_t k = 0; k < taps; ++k) s += row[k] * x[k * ch + c];
                    sums_[c] += w[j] * s;
                }
            }
        }
        out->insert(out->end(), sums_.begin(), sums_.end());
        ++produced_;
    }
    const uint64_t next = produced_ * down_ / up_;
    DropOldHistory(int64_t(next) - int64_t(half_) + 1);
}

void SincResampler::Process(const int16_t* in, size_t frames, std::vector<double>* out) {
    history_.insert(history_.end(), in, in + frames * channels_);
    inFrames_ += frames;
    Produce(inFrames_, out);
}

void SincResampler::Flush(std::vector<double>* out) {
    // Silence after the end lets the last outputs be computed; the output
    // stops at the input's length at the new rate.
    const uint64_t total = ResampledLength(inFrames_, int(down_), int(up_));
    const uint64_t before = produced_;
    history_.insert(history_.end(), (half_ + 1) * channels_, 0.0);
    std::vector<double> rest;
    Produce(inFrames_ + half_ + 1, &rest);
    uint64_t keep =
        std::min<uint64_t>(rest.size() / channels_, total > before ? total - before : 0);
    out->insert(out->end(), rest.begin(), rest.begin() + long(keep * channels_));
}

} // namespace zavdecode
