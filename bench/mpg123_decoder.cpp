// SPDX-License-Identifier: BSD-2-Clause
// libmpg123 through its public interface in feed mode: the file is fed in
// 32768-byte pieces (as zav's source delivers it) and each frame is decoded
// to mpg123's own buffer as signed 16-bit interleaved PCM, every frame kept
// (no gapless trimming, as zav keeps every frame).
#include <mpg123.h>

#include <algorithm>

#include "bench/decoder.h"
#include "tools/host/pcm_hash.h"

namespace {

constexpr size_t kFeedSize = 32768;

// Only 16-bit output at every rate: no conversion inside mpg123 but its own.
void AllowOnlyS16(mpg123_handle* mh) {
    mpg123_format_none(mh);
    const long* rates;
    size_t count;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; i++)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
}

class Mpg123Decoder : public Decoder {
  public:
    bool Init(const std::string& decoderName, std::string* error) {
        mpg123_init(); // a no-op since 1.27, needed before
        name_ = decoderName;
        int code = MPG123_OK;
        mpg123_handle* mh = mpg123_new(Name(), &code);
        if (!mh) {
            *error = "mpg123_new(" + decoderName + "): " + mpg123_plain_strerror(code);
            return false;
        }
        chosen_ = mpg123_current_decoder(mh);
        mpg123_delete(mh);
        return true;
    }

    std::string Detail() const override { return chosen_; }

    DecodeOutcome Decode(const BenchFile& file, bool hashPcm) override {
        DecodeOutcome outcome;
        mpg123_handle* mh = mpg123_new(Name(), nullptr);
        if (!mh) return outcome;
        mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
        AllowOnlyS16(mh);
        if (mpg123_open_feed(mh) != MPG123_OK) {
            mpg123_delete(mh);
            return outcome;
        }
        zavhost::PcmHash hash;
        size_t fed = 0;
        long rate = 0;
        int channels = 1, encoding = 0, status;
        for (;;) {
            off_t frameNumber;
            unsigned char* audio;
            size_t bytes = 0;
            status = mpg123_decode_frame(mh, &frameNumber, &audio, &bytes);
            if (status == MPG123_NEW_FORMAT) {
                mpg123_getformat(mh, &rate, &channels, &encoding);
            } else if (status == MPG123_OK) {
                const size_t samples = bytes / sizeof(int16_t);
                outcome.samplesPerChannel += int64_t(samples) / channels;
                if (hashPcm) hash.AddSamples(reinterpret_cast<const int16_t*>(audio), samples);
            } else if (status == MPG123_NEED_MORE && fed < file.size) {
                const size_t n = std::min(kFeedSize, file.size - fed);
                mpg123_feed(mh, file.data() + fed, n);
                fed += n;
            } else {
                break;
            }
        }
        mpg123_delete(mh);
        outcome.ok = status == MPG123_NEED_MORE || status == MPG123_DONE;
        outcome.sampleRate = int32_t(rate);
        outcome.pcmHash = hashPcm ? hash.Value() : 0;
        return outcome;
    }

  private:
    const char* Name() const { return name_.empty() ? nullptr : name_.c_str(); }
    std::string name_;
    std::string chosen_;
};

} // namespace

std::unique_ptr<Decoder> MakeMpg123Decoder(const std::string& decoderName, std::string* error) {
    auto decoder = std::make_unique<Mpg123Decoder>();
    if (!decoder->Init(decoderName, error)) return nullptr;
    return decoder;
}
