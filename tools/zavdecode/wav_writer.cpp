// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/wav_writer.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace zavdecode {
namespace {

void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

bool IsRegularFile(std::FILE* file) {
#ifdef _WIN32
    struct _stat64 info;
    return _fstat64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat info;
    return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
#endif
}

} // namespace

std::array<uint8_t, kWavHeaderSize> WavHeader(int channels, int sampleRate,
                                              std::optional<uint64_t> dataBytes) {
    const uint32_t kLargest = 0xFFFFFFFFu;
    uint32_t data = kLargest, riff = kLargest;
    if (dataBytes && *dataBytes <= kLargest - 36) {
        data = uint32_t(*dataBytes);
        riff = data + 36;
    }
    std::array<uint8_t, kWavHeaderSize> h{};
    std::memcpy(&h[0], "RIFF", 4);
    Put32(&h[4], riff);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    Put32(&h[16], 16);
    Put16(&h[20], 1); // PCM
    Put16(&h[22], uint32_t(channels));
    Put32(&h[24], uint32_t(sampleRate));
    Put32(&h[28], uint32_t(sampleRate) * uint32_t(channels) * 2);
    Put16(&h[32], uint32_t(channels) * 2);
    Put16(&h[34], 16);
    std::memcpy(&h[36], "data", 4);
    Put32(&h[40], data);
    return h;
}

std::unique_ptr<PcmWriter> PcmWriter::Open(const std::string& path, bool wav, std::string* error) {
    if (path == "-") {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        return std::unique_ptr<PcmWriter>(new PcmWriter(stdout, wav, false));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<PcmWriter>(new PcmWriter(file, wav, true));
}

std::unique_ptr<PcmWriter> PcmWriter::FromStream(std::FILE* file, bool wav, bool ownsFile) {
    return std::unique_ptr<PcmWriter>(new PcmWriter(file, wav, ownsFile));
}

PcmWriter::PcmWriter(std::FILE* file, bool wav, bool ownsFile)
    : file_(file), wav_(wav), ownsFile_(ownsFile) {
    static const size_t kBuffer = 1 << 20;
    std::setvbuf(file_, nullptr, _IOFBF, kBuffer);
}

PcmWriter::~PcmWriter() {
    if (!finished_) Finish();
}

void PcmWriter::NoteError() {
    if (!failed_) {
        failed_ = true;
        error_ = std::strerror(errno ? errno : EIO);
    }
}

bool PcmWriter::WriteBytes(const void* data, size_t n) {
    if (failed_) return false;
    errno = 0;
    if (n && std::fwrite(data, 1, n, file_) != n) {
        NoteError();
        return false;
    }
    return true;
}

bool PcmWriter::Start(int channels, int sampleRate) {
    started_ = true;
    channels_ = channels;
    sampleRate_ = sampleRate;
    if (!wav_) return true;
    std::array<uint8_t, kWavHeaderSize> h = WavHeader(channels, sampleRate, std::nullopt);
    return WriteBytes(h.data(), h.size());
}

bool PcmWriter::Write(const int16_t* samples, size_t count) {
    scratch_.resize(count * 2);
    for (size_t i = 0; i < count; ++i) {
        uint16_t v = uint16_t(samples[i]);
        scratch_[2 * i] = uint8_t(v);
        scratch_[2 * i + 1] = uint8_t(v >> 8);
    }
    if (!WriteBytes(scratch_.data(), scratch_.size())) return false;
    dataBytes_ += scratch_.size();
    return true;
}

bool PcmWriter::Finish() {
    if (finished_) return !failed_;
    finished_ = true;
    errno = 0;
    if (!failed_ && std::fflush(file_) != 0) NoteError();
    if (!failed_ && wav_ && started_ && IsRegularFile(file_) &&
        std::fseek(file_, 0, SEEK_SET) == 0) {
        std::array<uint8_t, kWavHeaderSize> h = WavHeader(channels_, sampleRate_, dataBytes_);
        if (WriteBytes(h.data(), h.size()) && std::fflush(file_) == 0)
            patched_ = dataBytes_ <= 0xFFFFFFFFu - 36;
        else
            NoteError();
    }
    if (ownsFile_) {
        if (std::fclose(file_) != 0 && !failed_) NoteError();
    } else if (!failed_ && std::fflush(file_) != 0) {
        NoteError();
    }
    return !failed_;
}

} // namespace zavdecode
