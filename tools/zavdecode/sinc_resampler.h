// SPDX-License-Identifier: BSD-2-Clause
// A band-limited resampler: polyphase Kaiser-windowed sinc, built in so that
// every build has one (libsoxr is not available for the Windows build).
//
// Its figures follow libsoxr's high quality: the band is kept flat to 91.3 %
// of the lower Nyquist frequency, and from the lower Nyquist frequency on,
// whatever would alias or image is 125 dB down. For a rate ratio up/down in
// lowest terms, output frame n lies at input time n x down / up; with few
// enough phases every one has its own exact row of coefficients, otherwise
// a finely sampled table is interpolated (cubic, across 128 rows per input
// sample) at the exact phase.
//
// Everything is computed in double precision in a fixed order, the kernel
// from its own sine and Bessel series rather than the C library's, so that
// every platform gives the same output bit for bit.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/zavdecode/resampler.h"

namespace zavdecode {

class SincResampler : public Resampler {
  public:
    SincResampler(int inRate, int outRate, int channels);
    void Process(const int16_t* in, size_t frames, std::vector<double>* out) override;
    void Flush(std::vector<double>* out) override;
    size_t Lookahead() const override { return half_; }

    size_t Taps() const { return 2 * half_; }
    bool InterpolatesPhases() const { return interpolate_; }

    // sin(pi x) and the modified Bessel function I0, from series (exposed
    // for tests).
    static double SinPi(double x);
    static double BesselI0(double x);

  private:
    void BuildTable();
    double Kernel(double tau) const;
    void Produce(uint64_t available, std::vector<double>* out);
    void DropOldHistory(int64_t keepFrom);

    uint64_t up_ = 1, down_ = 1; // the rate ratio in lowest terms
    size_t channels_;
    size_t half_ = 0;   // taps on each side of the output time
    double cutoff_ = 0; // cycles per input sample
    double beta_ = 0;   // Kaiser window shape
    bool interpolate_ = false;
    size_t rows_ = 0;
    std::vector<double> table_;   // rows of 2 x half_ coefficients
    std::vector<double> history_; // interleaved input frames from historyStart_ on
    int64_t historyStart_ = 0;
    uint64_t inFrames_ = 0;
    uint64_t produced_ = 0;
    std::vector<double> sums_;
};

} // namespace zavdecode
