// SPDX-License-Identifier: BSD-2-Clause
// libsoxr at its high quality (20-bit precision, linear phase, 91.3 % of the
// band kept), one thread. Samples go in as 16-bit integers and come out in
// double precision, which the output rounds at its own precision, so no
// dither is added.
#ifdef ZAV_HAVE_SOXR

#include <soxr.h>

#include <memory>

#include "tools/zavdecode/resampler.h"

namespace zavdecode {
namespace {

class SoxrResampler : public Resampler {
  public:
    SoxrResampler(int inRate, int outRate, int channels)
        : channels_(size_t(channels)), ratio_(double(outRate) / double(inRate)) {
        soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT64_I);
        soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_error_t error = nullptr;
        soxr_ = soxr_create(double(inRate), double(outRate), unsigned(channels), &error, &io,
                            &quality, &runtime);
        if (error) soxr_ = nullptr;
    }
    ~SoxrResampler() override {
        if (soxr_) soxr_delete(soxr_);
    }
    bool Ready() const { return soxr_ != nullptr; }

    void Process(const int16_t* in, size_t frames, std::vector<double>* out) override {
        Run(in, frames, out);
    }
    void Flush(std::vector<double>* out) override { Run(nullptr, 0, out); }
    // libsoxr keeps its own delay; this much input past a stretch shapes it.
    size_t Lookahead() const override { return 1024; }

  private:
    void Run(const int16_t* in, size_t frames, std::vector<double>* out) {
        size_t used = 0;
        // A null input tells libsoxr that the input has ended; it then gives
        // the rest over as many calls as it takes.
        for (;;) {
            size_t room = size_t(double(frames - used) * ratio_) + 4096;
            buffer_.resize(room * channels_);
            size_t took = 0, done = 0;
            soxr_error_t error =
                soxr_process(soxr_, in ? in + used * channels_ : nullptr, in ? frames - used : 0,
                             &took, buffer_.data(), room, &done);
            if (error) return;
            used += took;
            for (size_t i = 0; i < done * channels_; ++i) out->push_back(buffer_[i] * 32768.0);
            if (in ? used >= frames : done == 0) return;
        }
    }

    soxr_t soxr_ = nullptr;
    size_t channels_;
    double ratio_;
    std::vector<double> buffer_;
};

} // namespace

std::unique_ptr<Resampler> MakeSoxrResampler(int inRate, int outRate, int channels) {
    auto r = std::make_unique<SoxrResampler>(inRate, outRate, channels);
    if (!r->Ready()) return nullptr;
    return r;
}

} // namespace zavdecode

#endif
