// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/library_resampler.h"

#include <algorithm>
#include <cstring>

namespace zavdecode {

using zavhost::ZavApi;

LibraryResampler::LibraryResampler(const ZavApi& api, AudioStream* stream, int outRate,
                                   int channels)
    : api_(api), stream_(stream), outRate_(outRate), channels_(size_t(channels)) {}

void LibraryResampler::Process(const int16_t* in, size_t frames, std::vector<double>* out) {
    if (!frame_ || status_ != 0) return;
    if (!initialised_) {
        status_ = api_.zavInitAudioFrameConversion(stream_, outRate_);
        if (status_ != 0) return;
        initialised_ = true;
    }
    // The input may lie in the block itself; the conversion rewrites the
    // block, growing it up to threefold, so it goes in pieces that fit.
    copy_.assign(in, in + frames * channels_);
    const size_t piece = (ZAV_FRAME_CAPACITY / channels_ - 1) / 3;
    for (size_t done = 0; done < frames;) {
        size_t n = std::min(piece, frames - done);
        std::memcpy(frame_->samples, copy_.data() + done * channels_,
                    n * channels_ * sizeof(int16_t));
        frame_->channels = int32_t(channels_);
        frame_->samplesPerChannel = int32_t(n);
        status_ = api_.zavConvertAudioFrame(stream_, frame_);
        if (status_ != 0) return;
        out->insert(out->end(), frame_->samples,
                    frame_->samples + size_t(frame_->samplesPerChannel) * channels_);
        done += n;
    }
}

} // namespace zavdecode
