// SPDX-License-Identifier: BSD-2-Clause
// PCM output: little-endian samples in the chosen format (sample_format.h),
// raw or in a WAV file.
//
// The WAV header goes out before the first sample with the largest sizes
// (what players expect of a stream whose length is not known) and is
// rewritten with the true sizes at the end when the output can seek. So
// standard output and pipes get a header that says "to the end of the data",
// as other decoders write them.
//
// A RIFF file cannot hold more than 4 GiB. When a file output may grow past
// that, its header carries a JUNK chunk the size of an RF64 ds64 chunk
// (EBU Tech 3306): a file that stays below 4 GiB is an ordinary WAV file; one
// that passes it becomes RF64 at the end, the JUNK chunk turned into ds64
// with the 64-bit sizes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/zavdecode/sample_format.h"

namespace zavdecode {

// The header's size for 16-bit samples, and with the JUNK chunk reserved
// for ds64; other formats take 24 bytes more (WAVE_FORMAT_EXTENSIBLE).
constexpr size_t kWavHeaderSize = 44;
constexpr size_t kWavHeaderSizeWithReserve = 80;
size_t WavHeaderBytes(SampleFormat format, bool reserved);
// The largest value of a 32-bit RIFF size field.
constexpr uint64_t kRiffSizeLimit = 0xFFFFFFFFu;

// A canonical WAV header; without dataBytes, the largest sizes. Sizes
// beyond what the 32-bit fields hold are capped.
std::vector<uint8_t> WavHeader(int channels, int sampleRate, std::optional<uint64_t> dataBytes,
                               SampleFormat format = SampleFormat::kS16);

// The header with a reserve for ds64: RIFF with a JUNK chunk while the
// sizes fit sizeLimit, otherwise RF64 with ds64. Without dataBytes, RIFF with
// the largest sizes.
std::vector<uint8_t> ReservedWavHeader(int channels, int sampleRate,
                                       std::optional<uint64_t> dataBytes,
                                       uint64_t sizeLimit = kRiffSizeLimit,
                                       SampleFormat format = SampleFormat::kS16);

class PcmWriter {
  public:
    // Opens path ("-": standard output). On failure returns null and says
    // why in *error.
    static std::unique_ptr<PcmWriter> Open(const std::string& path, bool wav, std::string* error);
    // Writes into an open stream; closes it at the end if it owns it.
    static std::unique_ptr<PcmWriter> FromStream(std::FILE* file, bool wav, bool ownsFile);
    ~PcmWriter();

    // The largest size a RIFF field takes; smaller in tests of the switch
    // to RF64.
    void SetSizeLimit(uint64_t limit) { sizeLimit_ = limit; }

    bool Wav() const { return wav_; }
    // Fixes the format; for WAV writes the header. Called once, before the
    // first samples. expectedDataBytes: an upper bound of the data, if known;
    // a seekable output that may pass the size limit reserves room for RF64.
    bool Start(int channels, int sampleRate, std::optional<uint64_t> expectedDataBytes = {},
               SampleFormat format = SampleFormat::kS16);
    // Interleaved samples: the decoder's, or a resampler's in the same units.
    bool Write(const int16_t* samples, size_t count);
    bool Write(const double* samples, size_t count);
    // Flushes, rewrites the WAV header with the true sizes where possible,
    // closes. After a write error the header of a file is still given the
    // sizes of what reached it. Returns false on a write error.
    bool Finish();

    uint64_t DataBytes() const { return dataBytes_; }
    // Whether the header could be given its true sizes.
    bool SizesPatched() const { return patched_; }
    // Whether the file ended as RF64.
    bool IsRf64() const { return rf64_; }
    bool Failed() const { return failed_; }
    // The error number of the first failure (EPIPE for a closed pipe).
    int ErrorNumber() const { return errorNumber_; }
    std::string ErrorText() const { return error_; }

  private:
    PcmWriter(std::FILE* file, bool wav, bool ownsFile);
    bool WriteBytes(const void* data, size_t n);
    bool WritePacked(); // scratch_
    bool Drain();
    void NoteError();
    bool PatchHeader(uint64_t dataBytes);

    // Written through the descriptor with a buffer of our own, so that after
    // a failure it is known what reached the file and nothing is left over.
    std::FILE* file_;
    int fd_;
    std::vector<uint8_t> buffer_;
    uint64_t bytesWritten_ = 0; // that reached the output
    bool wav_;
    bool ownsFile_;
    bool seekable_;
    bool started_ = false;
    bool finished_ = false;
    bool patched_ = false;
    bool reserved_ = false;
    bool rf64_ = false;
    int channels_ = 0, sampleRate_ = 0;
    SampleFormat format_ = SampleFormat::kS16;
    uint64_t dataBytes_ = 0;
    uint64_t sizeLimit_ = kRiffSizeLimit;
    bool failed_ = false;
    int errorNumber_ = 0;
    std::string error_;
    std::vector<uint8_t> scratch_;
};

} // namespace zavdecode
