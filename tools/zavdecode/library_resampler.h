// SPDX-License-Identifier: BSD-2-Clause
// The library's own rate conversion (linear interpolation, a part of its
// interface that hosts rely on), as a Resampler: the samples are placed in
// the stream's block and converted there, with the state the library
// carries from block to block.
#pragma once

#include "tools/host/library_loader.h"
#include "tools/zavdecode/resampler.h"

namespace zavdecode {

class LibraryResampler : public Resampler {
  public:
    // frame: the record that zavGetNextAudioFrame returns for the stream.
    // Use only after a block has been decoded.
    LibraryResampler(const zavhost::ZavApi& api, AudioStream* stream, int outRate, int channels);
    void Process(const int16_t* in, size_t frames, std::vector<double>* out) override;
    void Flush(std::vector<double>*) override {}
    size_t Lookahead() const override { return 1; }

    // Where the stream's block is; set after each decoded block.
    void SetFrame(AudioFrame* frame) { frame_ = frame; }
    // The library's status if a conversion failed (0 otherwise).
    int32_t Status() const { return status_; }

  private:
    const zavhost::ZavApi& api_;
    AudioStream* stream_;
    AudioFrame* frame_ = nullptr;
    int outRate_;
    size_t channels_;
    bool initialised_ = false;
    int32_t status_ = 0;
    std::vector<int16_t> copy_;
};

} // namespace zavdecode
