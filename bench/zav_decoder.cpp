// SPDX-License-Identifier: BSD-2-Clause
// zav through its shared library, loaded into the worker process by the host
// layer's loader as a host loads it; the processor level is the one the
// library chooses at the first stream creation in the process (capped by
// ZAV_CPU, set before the load). The file is read from memory by the host
// layer's memory source.
#include "bench/decoder.h"
#include "tools/host/library_loader.h"
#include "tools/host/memory_source.h"
#include "tools/host/pcm_hash.h"

namespace {

// A host keeps decoding after a damaged frame (-1); this many end the decode.
constexpr int kMaxFailures = 1000;

class ZavDecoder : public Decoder {
  public:
    bool Load(const std::string& path, zavhost::LibraryBuild build, std::string* error) {
        return library_.LoadFile(path, build, error);
    }

    DecodeOutcome Decode(const BenchFile& file, bool hashPcm) override {
        const zavhost::ZavApi& zav = library_.Api();
        DecodeOutcome outcome;
        zavhost::MemorySource source(file.data(), file.size);
        AudioStream* stream = nullptr;
        if (zav.zavCreateAudioStream(&stream, source.Table()) != ZAV_STATUS_OK) return outcome;
        zavhost::PcmHash hash;
        int failures = 0;
        for (;;) {
            AudioFrame* frame = nullptr;
            const int32_t status = zav.zavGetNextAudioFrame(stream, &frame);
            if (status == ZAV_STATUS_OK) {
                outcome.samplesPerChannel += frame->samplesPerChannel;
                outcome.sampleRate = frame->sampleRate;
                if (hashPcm)
                    hash.AddBlock(frame->channels, frame->samples,
                                  size_t(frame->channels) * size_t(frame->samplesPerChannel));
            } else if (status == ZAV_STATUS_END_OF_STREAM || ++failures > kMaxFailures) {
                break;
            }
        }
        zav.zavDestroyAudioStream(stream);
        outcome.ok = failures <= kMaxFailures;
        outcome.pcmHash = hashPcm ? hash.Value() : 0;
        return outcome;
    }

  private:
    zavhost::Library library_;
};

} // namespace

std::unique_ptr<Decoder> MakeZavDecoder(const std::string& library, zavhost::LibraryBuild build,
                                        std::string* error) {
    auto decoder = std::make_unique<ZavDecoder>();
    if (!decoder->Load(library, build, error)) return nullptr;
    return decoder;
}
