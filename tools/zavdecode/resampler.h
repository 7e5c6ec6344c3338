// SPDX-License-Identifier: BSD-2-Clause
// Sample-rate conversion of the output (--rate).
//
// The library's own conversion interpolates linearly: fine for a host that
// needs a fixed rate cheaply, not for a file. --rate uses a band-limited
// resampler: libsoxr at high quality where it is built in (the native
// build), otherwise the windowed-sinc resampler of sinc_resampler.h, which
// reaches the same figures; the library's conversion stays available.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/zavdecode/sample_format.h"

namespace zavdecode {

enum class ResamplerKind { kSoxr, kSinc, kLibrary };

// libsoxr where the build has it, else the windowed sinc.
ResamplerKind DefaultResampler();
bool ResamplerAvailable(ResamplerKind kind);
// "soxr", "sinc", "library"
const char* ResamplerOptionName(ResamplerKind kind);
// The kind of an option name; false for another text.
bool ParseResampler(const std::string& text, ResamplerKind* out);
// For messages and --help: "libsoxr (high quality)", ...
std::string ResamplerDescription(ResamplerKind kind);

class Resampler {
  public:
    virtual ~Resampler() = default;
    // Interleaved 16-bit frames in; their output, in the same units but not
    // rounded, appended to *out.
    virtual void Process(const int16_t* in, size_t frames, std::vector<double>* out) = 0;
    // The end of the input: the rest of the output.
    virtual void Flush(std::vector<double>* out) = 0;
    // Input frames beyond a stretch that still shape its last output frames.
    virtual size_t Lookahead() const = 0;
};

// soxr or sinc (the library's conversion needs a stream: library_resampler.h).
std::unique_ptr<Resampler> MakeResampler(ResamplerKind kind, int inRate, int outRate, int channels);

// Output frames for `frames` input frames: every resampler here gives
// exactly this many in all, frames x outRate / inRate rounded to nearest.
uint64_t ResampledLength(uint64_t frames, int inRate, int outRate);

// Wraps a resampler so that its output comes to ResampledLength in all:
// short ends are completed by holding the last frame, long ones are cut.
class ExactLengthResampler {
  public:
    ExactLengthResampler(std::unique_ptr<Resampler> inner, int inRate, int outRate, int channels);
    void Process(const int16_t* in, size_t frames, std::vector<double>* out);
    void Flush(std::vector<double>* out);
    size_t Lookahead() const { return inner_->Lookahead(); }

  private:
    void Append(const std::vector<double>& produced, std::vector<double>* out);

    std::unique_ptr<Resampler> inner_;
    int inRate_, outRate_;
    size_t channels_;
    uint64_t inFrames_ = 0, outFrames_ = 0;
    std::vector<double> scratch_;
    std::vector<double> lastFrame_;
};

} // namespace zavdecode
