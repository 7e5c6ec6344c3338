// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace zavdecode {
namespace {

// Writes PCM samples to a file or standard output, raw or behind a WAV header. Start fixes the
// format and queues a provisional header, Write packs samples into a buffer that Drain empties to
// the descriptor, and Finish drains the rest and puts the true sizes into the header of a regular
// file. Two counts run side by side: the sample bytes accepted, and the bytes that reached the
// output, from which the header is made after a failure. The first error sticks and stops further
// sample output.
constexpr size_t kBufferSize = 256 * 1024;

// Stores byte by byte, so the result is little-endian on a host of either byte order.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

void Put64(uint8_t* p, uint64_t v) {
    Put32(p, uint32_t(v));
    Put32(p + 4, uint32_t(v >> 32));
}

// The GUIDs of the sample encodings in WAVE_FORMAT_EXTENSIBLE, in file order:
// {0000000X-0000-0010-8000-00AA00389B71}.
void PutSubFormat(uint8_t* p, uint32_t tag) {
    static const uint8_t kTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                      0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    Put32(p, tag);
    std::memcpy(p + 4, kTail, sizeof kTail);
}

// The fmt chunk, header included: 24 bytes of PCM for 16-bit samples, else
// 48 of WAVE_FORMAT_EXTENSIBLE (more than 16 bits a sample, floats too).
void PutFormat(uint8_t* p, int channels, int sampleRate, SampleFormat format) {
    const uint32_t bytes = uint32_t(BytesPerSample(format));
    const bool extensible = format != SampleFormat::kS16;
    std::memcpy(p, "fmt ", 4);
    // The chunk size leaves out its own 8-byte header: 48 - 8 or 24 - 8.
    Put32(p + 4, extensible ? 40 : 16);
    Put16(p + 8, extensible ? 0xFFFE : 1);
    Put16(p + 10, uint32_t(channels));
    Put32(p + 12, uint32_t(sampleRate));
    // Bytes per second, then bytes per sample frame: 16-bit stereo at 44100 Hz gives 176400 and 4.
    Put32(p + 16, uint32_t(sampleRate) * uint32_t(channels) * bytes);
    Put16(p + 20, uint32_t(channels) * bytes);
    Put16(p + 22, bytes * 8);
    if (!extensible) return;
    Put16(p + 24, 22);                        // the extension's size
    Put16(p + 26, bytes * 8);                 // valid bits: all of them
    Put32(p + 28, channels == 1 ? 0x4 : 0x3); // front centre; front left and right
    PutSubFormat(p + 32, IsFloat(format) ? 3 : 1);
}

// Must agree with what PutFormat writes, since the header buffers are sized and the data header
// placed by it.
size_t FormatChunkBytes(SampleFormat format) {
    return format == SampleFormat::kS16 ? 24 : 48;
}

// Decides whether the header can be rewritten: a pipe or terminal gives false, as does a failed
// query, while standard output redirected to a file gives true.
bool IsRegularFile(std::FILE* file) {
#ifdef _WIN32
    struct _stat64 info;
    return _fstat64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat info;
    return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
#endif
}

bool Truncate(int fd, uint64_t size) {
#ifdef _WIN32
    return _chsize_s(fd, static_cast<long long>(size)) == 0;
#else
    return ftruncate(fd, static_cast<off_t>(size)) == 0;
#endif
}

// Writes n bytes at the descriptor's position; the count that got out.
size_t WriteAll(int fd, const uint8_t* data, size_t n) {
    size_t done = 0;
    while (done < n) {
#ifdef _WIN32
        // _write takes an unsigned int count, so a large block goes out in pieces of at most 1
        // GiB.
        int got = _write(fd, data + done, unsigned(std::min<size_t>(n - done, 1u << 30)));
#else
        ssize_t got = write(fd, data + done, n - done);
        // A signal that interrupts the call before anything is written is no error; the same bytes
        // are tried again.
        if (got < 0 && errno == EINTR) continue;
#endif
        if (got <= 0) break;
        done += size_t(got);
    }
    return done;
}

bool SeekStart(int fd) {
#ifdef _WIN32
    return _lseeki64(fd, 0, SEEK_SET) == 0;
#else
    return lseek(fd, 0, SEEK_SET) == 0;
#endif
}

} // namespace

size_t WavHeaderBytes(SampleFormat format, bool reserved) {
    // RIFF header 12, optional reserve 36, fmt chunk, data header 8: 16-bit gives 12 + 24 + 8 =
    // 44, or 80 with the reserve.
    return 12 + (reserved ? 36 : 0) + FormatChunkBytes(format) + 8;
}

std::vector<uint8_t> WavHeader(int channels, int sampleRate, std::optional<uint64_t> dataBytes,
                               SampleFormat format) {
    const size_t size = WavHeaderBytes(format, false);
    const uint32_t kLargest = 0xFFFFFFFFu;
    uint32_t data = kLargest, riff = kLargest;
    // The subtraction is on the constant's side so that a huge *dataBytes cannot wrap around. With
    // the 44-byte header up to 4294967295 - 36 data bytes fit; beyond that both fields keep the
    // largest value.
    if (dataBytes && *dataBytes <= kLargest - (size - 8)) {
        data = uint32_t(*dataBytes);
        riff = data + uint32_t(size - 8);
    }
    std::vector<uint8_t> h(size);
    std::memcpy(&h[0], "RIFF", 4);
    Put32(&h[4], riff);
    std::memcpy(&h[8], "WAVE", 4);
    PutFormat(&h[12], channels, sampleRate, format);
    std::memcpy(&h[size - 8], "data", 4);
    Put32(&h[size - 4], data);
    return h;
}

std::vector<uint8_t> ReservedWavHeader(int channels, int sampleRate,
                                       std::optional<uint64_t> dataBytes, uint64_t sizeLimit,
                                       SampleFormat format) {
    // The size depends on the format alone, not on dataBytes, so the final header covers the
    // provisional one exactly and the samples stay where they are.
    const size_t size = WavHeaderBytes(format, true);
    const uint64_t rest = size - 8; // after the RIFF size field
    std::vector<uint8_t> h(size);
    // For 16-bit samples rest is 72, so with the default limit 4294967223 data bytes still make a
    // RIFF file and one more makes RF64.
    bool large = dataBytes && *dataBytes + rest > sizeLimit;
    // RIFF/RF64 (12 bytes), JUNK/ds64 (8 + 28: RIFF size, data size and sample
    // frames in 64 bits, an empty table), fmt, data header (8).
    std::memcpy(&h[0], large ? "RF64" : "RIFF", 4);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], large ? "ds64" : "JUNK", 4);
    // 8 + 8 + 8 bytes of sizes and 4 for the table's length, which stays zero from the vector's
    // initialisation.
    Put32(&h[16], 28);
    PutFormat(&h[48], channels, sampleRate, format);
    std::memcpy(&h[size - 8], "data", 4);
    const uint64_t frameBytes = uint64_t(channels) * uint64_t(BytesPerSample(format));
    if (large) {
        Put32(&h[4], 0xFFFFFFFFu);
        Put64(&h[20], *dataBytes + rest);       // RIFF size
        Put64(&h[28], *dataBytes);              // data size
        Put64(&h[36], *dataBytes / frameBytes); // sample frames
        Put32(&h[size - 4], 0xFFFFFFFFu);       // ds64 holds it
    } else if (dataBytes) {
        // These casts keep the full value as long as sizeLimit is no larger than kRiffSizeLimit.
        Put32(&h[4], uint32_t(*dataBytes + rest));
        Put32(&h[size - 4], uint32_t(*dataBytes));
    } else {
        Put32(&h[4], 0xFFFFFFFFu);
        Put32(&h[size - 4], 0xFFFFFFFFu);
    }
    return h;
}

std::unique_ptr<PcmWriter> PcmWriter::Open(const std::string& path, bool wav, std::string* error) {
    if (path == "-") {
#ifdef _WIN32
        // In text mode Windows would write each 0x0A byte of the samples as two bytes.
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        // Standard output is not owned, so Finish leaves it open.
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
    : file_(file),
#ifdef _WIN32
      fd_(_fileno(file)),
#else
      fd_(fileno(file)),
#endif
      wav_(wav), ownsFile_(ownsFile), seekable_(IsRegularFile(file)) {
    buffer_.reserve(kBufferSize);
}

// Finishes a writer that was dropped early; an error here goes unreported, so callers who need the
// result call Finish themselves.
PcmWriter::~PcmWriter() {
    if (!finished_) Finish();
}

// Keeps the first failure only. EIO stands in when errno is zero, as after a write that took
// nothing without reporting an error.
void PcmWriter::NoteError() {
    if (!failed_) {
        failed_ = true;
        errorNumber_ = errno ? errno : EIO;
        error_ = std::strerror(errorNumber_);
    }
}

bool PcmWriter::Drain() {
    if (failed_) return false;
    // Cleared so that NoteError cannot pick up an error left from an earlier call.
    errno = 0;
    size_t got = WriteAll(fd_, buffer_.data(), buffer_.size());
    // Counted even when the write falls short; Finish works out from it how much of the file is
    // usable.
    bytesWritten_ += got;
    bool ok = got == buffer_.size();
    buffer_.clear();
    if (!ok) NoteError();
    return ok;
}

bool PcmWriter::WriteBytes(const void* data, size_t n) {
    if (failed_) return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        // Never zero: a full buffer is drained at once below, so there is room on each pass.
        size_t take = std::min(n, kBufferSize - buffer_.size());
        buffer_.insert(buffer_.end(), p, p + take);
        p += take;
        n -= take;
        if (buffer_.size() == kBufferSize && !Drain()) return false;
    }
    return true;
}

bool PcmWriter::Start(int channels, int sampleRate, std::optional<uint64_t> expectedDataBytes,
                      SampleFormat format) {
    started_ = true;
    channels_ = channels;
    sampleRate_ = sampleRate;
    format_ = format;
    // Raw output has no header, and reserved_ stays false.
    if (!wav_) return true;
    // Half the limit leaves room for estimates that fall short.
    reserved_ = seekable_ && (!expectedDataBytes || *expectedDataBytes > sizeLimit_ / 2);
    // Even a known expectation is not written, as it is only an upper bound. The largest sizes
    // stand until Finish, and for good where the output cannot seek.
    std::vector<uint8_t> h =
        reserved_ ? ReservedWavHeader(channels, sampleRate, std::nullopt, sizeLimit_, format)
                  : WavHeader(channels, sampleRate, std::nullopt, format);
    return WriteBytes(h.data(), h.size());
}

bool PcmWriter::Write(const int16_t* samples, size_t count) {
    // count is in single samples, not sample frames: both channels of a stereo frame count.
    scratch_.resize(count * size_t(BytesPerSample(format_)));
    PackSamples(samples, count, format_, scratch_.data());
    return WritePacked();
}

bool PcmWriter::Write(const double* samples, size_t count) {
    scratch_.resize(count * size_t(BytesPerSample(format_)));
    PackSamples(samples, count, format_, scratch_.data());
    return WritePacked();
}

bool PcmWriter::WritePacked() {
    if (!WriteBytes(scratch_.data(), scratch_.size())) return false;
    // Counts bytes accepted into the buffer, which may not have reached the output yet;
    // bytesWritten_ counts those that have, header included.
    dataBytes_ += scratch_.size();
    return true;
}

// Leaves the descriptor just after the header, so no samples may be written afterwards. Needs the
// format, reserve and size limit that Start used.
bool PcmWriter::PatchHeader(uint64_t dataBytes) {
    if (!SeekStart(fd_)) return false;
    if (reserved_) {
        auto h = ReservedWavHeader(channels_, sampleRate_, dataBytes, sizeLimit_, format_);
        if (WriteAll(fd_, h.data(), h.size()) != h.size()) return false;
        // The same test as in ReservedWavHeader, so the flag matches the header written.
        rf64_ = dataBytes + (h.size() - 8) > sizeLimit_;
        patched_ = true;
    } else {
        auto h = WavHeader(channels_, sampleRate_, dataBytes, format_);
        if (WriteAll(fd_, h.data(), h.size()) != h.size()) return false;
        // Without the reserve, sizes that do not fit were capped by WavHeader, and the header then
        // does not count as patched.
        patched_ = dataBytes <= kRiffSizeLimit - (h.size() - 8);
    }
    return true;
}

bool PcmWriter::Finish() {
    // A second call, such as the destructor's, does nothing and repeats the result.
    if (finished_) return !failed_;
    finished_ = true;
    // Must come before the header is rewritten, because it appends at the current position. It may
    // itself fail, so failed_ is tested afresh below.
    if (!failed_) Drain();
    if (wav_ && started_ && seekable_) {
        size_t header = WavHeaderBytes(format_, reserved_);
        if (!failed_) {
            if (!PatchHeader(dataBytes_)) NoteError();
        } else if (bytesWritten_ >= header) {
            // After a failure the header gives what reached the file, in
            // whole sample frames; a frame cut in two is dropped.
            uint64_t frame = uint64_t(channels_) * uint64_t(BytesPerSample(format_));
            // For 16-bit stereo with a 44-byte header, 1051 bytes written leave 1007 of data,
            // rounded down to 1004, and the file is cut to 1048. The header is patched only if
            // that cut succeeds or none is needed.
            uint64_t data = (bytesWritten_ - header) / frame * frame;
            if (data + header == bytesWritten_ || Truncate(fd_, data + header)) PatchHeader(data);
        }
    }
    // Closing can report an error too; it counts only if nothing failed before.
    if (ownsFile_ && std::fclose(file_) != 0 && !failed_) NoteError();
    return !failed_;
}

} // namespace zavdecode
