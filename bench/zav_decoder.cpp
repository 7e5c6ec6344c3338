// SPDX-License-Identifier: BSD-2-Clause
// zav through its shared library, loaded into the worker process as a host
// loads it; the processor level is the one the library chooses at the first
// stream creation in the process (capped by ZAV_CPU, set before the load).
#include <dlfcn.h>

#include "bench/decoder.h"
#include "tools/host/memory_source.h"
#include "tools/host/pcm_hash.h"

namespace {

// A host keeps decoding after a damaged frame (-1); this many end the decode.
constexpr int kMaxFailures = 1000;

class ZavDecoder : public Decoder {
  public:
    bool Load(const std::string& library, std::string* error) {
        handle_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            *error = dlerror();
            return false;
        }
        create_ = reinterpret_cast<Create>(dlsym(handle_, "zavCreateAudioStream"));
        next_ = reinterpret_cast<Next>(dlsym(handle_, "zavGetNextAudioFrame"));
        destroy_ = reinterpret_cast<Destroy>(dlsym(handle_, "zavDestroyAudioStream"));
        if (create_ && next_ && destroy_) return true;
        *error = library + " lacks the zav decode functions";
        return false;
    }
    ~ZavDecoder() override {
        if (handle_) dlclose(handle_);
    }

    DecodeOutcome Decode(const BenchFile& file, bool hashPcm) override {
        DecodeOutcome outcome;
        MemorySource source;
        InitMemorySource(&source, file.data(), file.size);
        AudioStream* stream = nullptr;
        if (create_(&stream, &source.table) != ZAV_STATUS_OK) return outcome;
        PcmHash hash;
        int failures = 0;
        for (;;) {
            AudioFrame* frame = nullptr;
            const int32_t status = next_(stream, &frame);
            if (status == ZAV_STATUS_OK) {
                outcome.samplesPerChannel += frame->samplesPerChannel;
                outcome.sampleRate = frame->sampleRate;
                if (hashPcm)
                    hash.Add(frame->samples,
                             size_t(frame->channels) * size_t(frame->samplesPerChannel));
            } else if (status == ZAV_STATUS_END_OF_STREAM || ++failures > kMaxFailures) {
                break;
            }
        }
        destroy_(stream);
        outcome.ok = failures <= kMaxFailures;
        outcome.pcmHash = hashPcm ? hash.value : 0;
        return outcome;
    }

  private:
    using Create = int32_t(ZAV_CALL*)(AudioStream**, const AudioSource*);
    using Next = int32_t(ZAV_CALL*)(AudioStream*, AudioFrame**);
    using Destroy = int32_t(ZAV_CALL*)(AudioStream*);
    void* handle_ = nullptr;
    Create create_ = nullptr;
    Next next_ = nullptr;
    Destroy destroy_ = nullptr;
};

} // namespace

std::unique_ptr<Decoder> MakeZavDecoder(const std::string& library, std::string* error) {
    auto decoder = std::make_unique<ZavDecoder>();
    if (!decoder->Load(library, error)) return nullptr;
    return decoder;
}
