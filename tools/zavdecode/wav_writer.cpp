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

constexpr size_t kBufferSize = 256 * 1024;

// Low byte first whatever the host's byte order; bits above 15 are dropped.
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

// The fmt chunk, header included: 24 bytes.
void PutFormat(uint8_t* p, int channels, int sampleRate) {
    std::memcpy(p, "fmt ", 4);
    Put32(p + 4, 16);
    Put16(p + 8, 1); // PCM
    Put16(p + 10, uint32_t(channels));
    Put32(p + 12, uint32_t(sampleRate));
    // Bytes per second, then bytes per sample frame: stereo at 44100 gives 176400 and 4.
    Put32(p + 16, uint32_t(sampleRate) * uint32_t(channels) * 2);
    Put16(p + 20, uint32_t(channels) * 2);
    Put16(p + 22, 16);
}

// Decides whether the header can be rewritten at the end. Pipes and terminals answer false, and so
// does a failed stat.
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
        // _write takes an unsigned count and returns an int, so one call is limited to 1 GiB; the
        // loop does the rest.
        int got = _write(fd, data + done, unsigned(std::min<size_t>(n - done, 1u << 30)));
#else
        ssize_t got = write(fd, data + done, n - done);
        // A signal that arrives before any byte has moved is no failure; the same bytes are tried
        // again.
        if (got < 0 && errno == EINTR) continue;
#endif
        // Stopping at 0 as well as at an error keeps the loop from spinning on an output that
        // takes nothing.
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

std::array<uint8_t, kWavHeaderSize> WavHeader(int channels, int sampleRate,
                                              std::optional<uint64_t> dataBytes) {
    const uint32_t kLargest = 0xFFFFFFFFu;
    uint32_t data = kLargest, riff = kLargest;
    // The RIFF size counts all that follows its own field, which is 36 header bytes plus the data.
    // Data above 4294967259 bytes would overflow it, so both fields then keep the largest value.
    if (dataBytes && *dataBytes <= kLargest - 36) {
        data = uint32_t(*dataBytes);
        riff = data + 36;
    }
    std::array<uint8_t, kWavHeaderSize> h{};
    std::memcpy(&h[0], "RIFF", 4);
    Put32(&h[4], riff);
    std::memcpy(&h[8], "WAVE", 4);
    PutFormat(&h[12], channels, sampleRate);
    std::memcpy(&h[36], "data", 4);
    Put32(&h[40], data);
    return h;
}

std::array<uint8_t, kWavHeaderSizeWithReserve> ReservedWavHeader(int channels, int sampleRate,
                                                                 std::optional<uint64_t> dataBytes,
                                                                 uint64_t sizeLimit) {
    // 72 bytes: 1000 bytes of data give a RIFF size of 1072.
    const uint64_t rest = kWavHeaderSizeWithReserve - 8; // after the RIFF size field
    std::array<uint8_t, kWavHeaderSizeWithReserve> h{};
    bool large = dataBytes && *dataBytes + rest > sizeLimit;
    // RIFF/RF64 (12 bytes), JUNK/ds64 (8 + 28: RIFF size, data size and sample
    // frames in 64 bits, an empty table), fmt (24), data header (8).
    std::memcpy(&h[0], large ? "RF64" : "RIFF", 4);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], large ? "ds64" : "JUNK", 4);
    // 8 + 8 + 8 bytes for the three sizes and 4 for the table count, which stays 0 from the
    // initialisation. JUNK has the same length, so turning it into ds64 moves nothing.
    Put32(&h[16], 28);
    PutFormat(&h[48], channels, sampleRate);
    std::memcpy(&h[72], "data", 4);
    if (large) {
        Put32(&h[4], 0xFFFFFFFFu);
        Put64(&h[20], *dataBytes + rest);                     // RIFF size
        Put64(&h[28], *dataBytes);                            // data size
        Put64(&h[36], *dataBytes / (uint64_t(channels) * 2)); // sample frames
        Put32(&h[76], 0xFFFFFFFFu);                           // ds64 holds it
    } else if (dataBytes) {
        // Here the sum is within sizeLimit, so with the default limit it fits in 32 bits.
        Put32(&h[4], uint32_t(*dataBytes + rest));
        Put32(&h[76], uint32_t(*dataBytes));
    } else {
        Put32(&h[4], 0xFFFFFFFFu);
        Put32(&h[76], 0xFFFFFFFFu);
    }
    return h;
}

std::unique_ptr<PcmWriter> PcmWriter::Open(const std::string& path, bool wav, std::string* error) {
    if (path == "-") {
#ifdef _WIN32
        // In text mode Windows would put a carriage return before each byte of value 10 and so
        // corrupt the samples.
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        // Not owned: Finish leaves standard output open.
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
    // WriteBytes never fills the buffer past this size, so it is allocated once.
    buffer_.reserve(kBufferSize);
}

PcmWriter::~PcmWriter() {
    // The result is lost here; a caller that needs to know of a write error calls Finish itself.
    if (!finished_) Finish();
}

void PcmWriter::NoteError() {
    // Later errors are mostly consequences of the first, so only that one is kept. An errno of 0,
    // as after a write that took nothing, is reported as EIO.
    if (!failed_) {
        failed_ = true;
        errorNumber_ = errno ? errno : EIO;
        error_ = std::strerror(errorNumber_);
    }
}

bool PcmWriter::Drain() {
    if (failed_) return false;
    // Otherwise a value left by an earlier call could be reported for a short write that sets no
    // error.
    errno = 0;
    size_t got = WriteAll(fd_, buffer_.data(), buffer_.size());
    // A partial write counts too: Finish works out from this total how much of the data is in the
    // file.
    bytesWritten_ += got;
    bool ok = got == buffer_.size();
    // Emptied after a failure as well; what did not get out is dropped and not tried again.
    buffer_.clear();
    if (!ok) NoteError();
    return ok;
}

bool PcmWriter::WriteBytes(const void* data, size_t n) {
    if (failed_) return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        // Fills the buffer just to its limit. With 262000 of 262144 bytes in use, a block of 4096
        // is split: 144 bytes complete the buffer, it is drained, and 3952 follow.
        size_t take = std::min(n, kBufferSize - buffer_.size());
        buffer_.insert(buffer_.end(), p, p + take);
        p += take;
        n -= take;
        if (buffer_.size() == kBufferSize && !Drain()) return false;
    }
    return true;
}

// Raw output only records the format. For WAV the choice of header is made here for good, since
// its length fixes where the samples begin. With the default limit, room for ds64 is reserved in a
// regular file if the length is unknown or above 2147483647 bytes.
bool PcmWriter::Start(int channels, int sampleRate, std::optional<uint64_t> expectedDataBytes) {
    started_ = true;
    channels_ = channels;
    sampleRate_ = sampleRate;
    if (!wav_) return true;
    // Half the limit leaves room for estimates that fall short.
    reserved_ = seekable_ && (!expectedDataBytes || *expectedDataBytes > sizeLimit_ / 2);
    if (reserved_) {
        // No sizes yet, even when an estimate was given: if the header is never rewritten, it
        // still reads as a stream of unknown length.
        auto h = ReservedWavHeader(channels, sampleRate, std::nullopt, sizeLimit_);
        return WriteBytes(h.data(), h.size());
    }
    auto h = WavHeader(channels, sampleRate, std::nullopt);
    return WriteBytes(h.data(), h.size());
}

bool PcmWriter::Write(const int16_t* samples, size_t count) {
    // count is in samples, not sample frames: 1152 stereo frames are 2304 samples and 4608 bytes.
    scratch_.resize(count * 2);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The samples are in the file's byte order already.
    std::memcpy(scratch_.data(), samples, count * 2);
#else
    for (size_t i = 0; i < count; ++i) {
        uint16_t v = uint16_t(samples[i]);
        scratch_[2 * i] = uint8_t(v);
        scratch_[2 * i + 1] = uint8_t(v >> 8);
    }
#endif
    if (!WriteBytes(scratch_.data(), scratch_.size())) return false;
    // Counts what the buffer accepted, which can be ahead of bytesWritten_ until the next Drain.
    dataBytes_ += scratch_.size();
    return true;
}

// Overwrites the header in place with one of the same length as Start wrote. It leaves the
// descriptor just behind the header, so no samples may be written afterwards.
bool PcmWriter::PatchHeader(uint64_t dataBytes) {
    if (!SeekStart(fd_)) return false;
    if (reserved_) {
        auto h = ReservedWavHeader(channels_, sampleRate_, dataBytes, sizeLimit_);
        if (WriteAll(fd_, h.data(), h.size()) != h.size()) return false;
        // The same comparison as in ReservedWavHeader, so the flag matches the header just
        // written.
        rf64_ = dataBytes + (kWavHeaderSizeWithReserve - 8) > sizeLimit_;
        patched_ = true;
    } else {
        auto h = WavHeader(channels_, sampleRate_, dataBytes);
        if (WriteAll(fd_, h.data(), h.size()) != h.size()) return false;
        // A plain header whose sizes were capped does not count as patched.
        patched_ = dataBytes <= kRiffSizeLimit - 36;
    }
    return true;
}

bool PcmWriter::Finish() {
    if (finished_) return !failed_;
    // Set first, so that a second call, or the destructor after an explicit call, only reports the
    // result.
    finished_ = true;
    // Must come before the header is rewritten: PatchHeader moves the descriptor to the start, and
    // samples still buffered would then overwrite the beginning of the data.
    if (!failed_) Drain();
    if (wav_ && started_ && seekable_) {
        size_t header = reserved_ ? kWavHeaderSizeWithReserve : kWavHeaderSize;
        if (!failed_) {
            if (!PatchHeader(dataBytes_)) NoteError();
        } else if (bytesWritten_ >= header) {
            // After a failure the header gives what reached the file, in
            // whole sample frames; a frame cut in two is dropped.
            uint64_t frame = uint64_t(channels_) * 2;
            // With a 44-byte header in stereo, 1051 bytes written leave 1007 of data, rounded down
            // to 1004; the file is cut to 1048. If cutting fails, the header keeps its largest
            // sizes.
            uint64_t data = (bytesWritten_ - header) / frame * frame;
            if (data + header == bytesWritten_ || Truncate(fd_, data + header)) PatchHeader(data);
        }
    }
    // Closing can report an error of its own, which makes an otherwise good run fail.
    if (ownsFile_ && std::fclose(file_) != 0 && !failed_) NoteError();
    return !failed_;
}

} // namespace zavdecode
