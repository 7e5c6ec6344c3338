// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/resampler.h"

#include <algorithm>
#include <cmath>

#include "tools/zavdecode/sinc_resampler.h"

namespace zavdecode {

#ifdef ZAV_HAVE_SOXR
// Chooses a resampler by option name or kind and holds its output to an exact frame count. One
// table serves the lookups in both directions, while ZAV_HAVE_SOXR settles the default, the
// availability and what the factory can build. ExactLengthResampler runs each block through its
// inner resampler into a scratch buffer and appends what the running input count allows. Flush
// drains the inner one and fills any shortfall, so it belongs after the last Process.
std::unique_ptr<Resampler> MakeSoxrResampler(int inRate, int outRate, int channels);
#endif

ResamplerKind DefaultResampler() {
#ifdef ZAV_HAVE_SOXR
    return ResamplerKind::kSoxr;
#else
    return ResamplerKind::kSinc;
#endif
}

bool ResamplerAvailable(ResamplerKind kind) {
#ifndef ZAV_HAVE_SOXR
    if (kind == ResamplerKind::kSoxr) return false;
#endif
    (void)kind;
    return true;
}

namespace {

struct ResamplerNames {
    ResamplerKind kind;
    const char* option;
    const char* description;
};

constexpr ResamplerNames kResamplerNames[] = {
    {ResamplerKind::kSoxr, "soxr", "libsoxr (high quality)"},
    {ResamplerKind::kSinc, "sinc", "the built-in windowed-sinc resampler"},
    {ResamplerKind::kLibrary, "library", "the library's linear interpolation"},
};

const ResamplerNames* NamesOf(ResamplerKind kind) {
    for (const ResamplerNames& n : kResamplerNames)
        if (n.kind == kind) return &n;
    return nullptr;
}

} // namespace

const char* ResamplerOptionName(ResamplerKind kind) {
    const ResamplerNames* n = NamesOf(kind);
    return n ? n->option : "?";
}

std::string ResamplerDescription(ResamplerKind kind) {
    const ResamplerNames* n = NamesOf(kind);
    return n ? n->description : "?";
}

// Accepts "soxr" even in a build without it, so ResamplerAvailable has to be asked separately. The
// match is exact, and *out is untouched on failure.
bool ParseResampler(const std::string& text, ResamplerKind* out) {
    for (const ResamplerNames& n : kResamplerNames)
        if (text == n.option) {
            *out = n.kind;
            return true;
        }
    return false;
}

// Null for kLibrary, and for kSoxr where libsoxr is not built in.
std::unique_ptr<Resampler> MakeResampler(ResamplerKind kind, int inRate, int outRate,
                                         int channels) {
#ifdef ZAV_HAVE_SOXR
    if (kind == ResamplerKind::kSoxr) return MakeSoxrResampler(inRate, outRate, channels);
#endif
    if (kind == ResamplerKind::kSinc)
        return std::make_unique<SincResampler>(inRate, outRate, channels);
    return nullptr;
}

uint64_t ResampledLength(uint64_t frames, int inRate, int outRate) {
    // Exact in integers: frames x out / in, halves rounded up.
    const uint64_t in = uint64_t(inRate), out = uint64_t(outRate);
    // Splitting off whole multiples of the input rate keeps the products small. For 100000 frames
    // from 44100 to 48000, whole is 2 and rest 11800, giving 96000 + 12844 = 108844. inRate must
    // not be zero.
    const uint64_t whole = frames / in, rest = frames % in;
    return whole * out + (2 * rest * out + in) / (2 * in);
}

ExactLengthResampler::ExactLengthResampler(std::unique_ptr<Resampler> inner, int inRate,
                                           int outRate, int channels)
    : inner_(std::move(inner)), inRate_(inRate), outRate_(outRate), channels_(size_t(channels)) {}

void ExactLengthResampler::Append(const std::vector<double>& produced, std::vector<double>* out) {
    // Never beyond the exact length of the input so far: a resampler that
    // interpolates up to its last input frame may run a fraction ahead.
    uint64_t room = ResampledLength(inFrames_, inRate_, outRate_);
    // The counts are unsigned, so the comparison keeps the subtraction from wrapping round to a
    // huge room.
    room = room > outFrames_ ? room - outFrames_ : 0;
    uint64_t frames = std::min<uint64_t>(produced.size() / channels_, room);
    out->insert(out->end(), produced.begin(), produced.begin() + long(frames * channels_));
    outFrames_ += frames;
    // Flush may need this frame for padding after the caller has emptied *out, hence the copy.
    if (frames) lastFrame_.assign(out->end() - long(channels_), out->end());
}

void ExactLengthResampler::Process(const int16_t* in, size_t frames, std::vector<double>* out) {
    // Counted before Append, whose limit is worked out from inFrames_; otherwise this block's own
    // output would be cut.
    inFrames_ += frames;
    scratch_.clear();
    inner_->Process(in, frames, &scratch_);
    Append(scratch_, out);
}

void ExactLengthResampler::Flush(std::vector<double>* out) {
    scratch_.clear();
    inner_->Flush(&scratch_);
    Append(scratch_, out);
    const uint64_t total = ResampledLength(inFrames_, inRate_, outRate_);
    // When no output frame has ever been appended there is nothing to hold, so the padding is
    // silence. Empty input has a total of 0 and gets no padding.
    if (lastFrame_.empty()) lastFrame_.assign(channels_, 0.0);
    for (; outFrames_ < total; ++outFrames_)
        out->insert(out->end(), lastFrame_.begin(), lastFrame_.end());
}

} // namespace zavdecode
