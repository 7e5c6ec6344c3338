// SPDX-License-Identifier: BSD-2-Clause
// PCM output: 16-bit little-endian samples, raw or in a WAV file.
//
// The WAV header goes out before the first sample with the largest sizes
// (what players expect of a stream whose length is not known) and is
// rewritten with the true sizes at the end when the output can seek. So
// standard output and pipes get a header that says "to the end of the data",
// as other decoders write them.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavdecode {

constexpr size_t kWavHeaderSize = 44;

// A canonical PCM WAV header; without dataBytes, the largest sizes. Sizes
// beyond what the 32-bit fields hold are capped.
std::array<uint8_t, kWavHeaderSize> WavHeader(int channels, int sampleRate,
                                              std::optional<uint64_t> dataBytes);

class PcmWriter {
  public:
    // Opens path ("-": standard output). On failure returns null and says
    // why in *error.
    static std::unique_ptr<PcmWriter> Open(const std::string& path, bool wav, std::string* error);
    // Writes into an open stream (tests).
    static std::unique_ptr<PcmWriter> FromStream(std::FILE* file, bool wav, bool ownsFile);
    ~PcmWriter();

    bool Wav() const { return wav_; }
    bool Started() const { return started_; }
    // Fixes the format; for WAV writes the header. Called once, before the
    // first samples.
    bool Start(int channels, int sampleRate);
    // Interleaved samples.
    bool Write(const int16_t* samples, size_t count);
    // Flushes, rewrites the WAV header with the true sizes where possible,
    // closes. Returns false on a write error.
    bool Finish();

    uint64_t DataBytes() const { return dataBytes_; }
    // Whether the header could be given its true sizes.
    bool SizesPatched() const { return patched_; }
    bool Failed() const { return failed_; }
    std::string ErrorText() const { return error_; }

  private:
    PcmWriter(std::FILE* file, bool wav, bool ownsFile);
    bool WriteBytes(const void* data, size_t n);
    void NoteError();

    std::FILE* file_;
    bool wav_;
    bool ownsFile_;
    bool started_ = false;
    bool finished_ = false;
    bool patched_ = false;
    int channels_ = 0, sampleRate_ = 0;
    uint64_t dataBytes_ = 0;
    bool failed_ = false;
    std::string error_;
    std::vector<uint8_t> scratch_;
};

} // namespace zavdecode
