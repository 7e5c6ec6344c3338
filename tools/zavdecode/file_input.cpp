// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/file_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "tools/zavdecode/interruption.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zavdecode {
namespace {

// Serves reads at any offset from two sources. A regular file goes through one cached block,
// refilled by seeking; everything else goes through a queue of chunks that grows at the back as
// bytes arrive and is released from the front. The constructor picks the source by whether the
// stream has a file size. For a pipe, size_ stays empty until the input ends, fails or is stopped,
// and setting it then ends further reading.
bool SeekTo(std::FILE* file, uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

std::optional<uint64_t> RegularFileSize(std::FILE* file) {
#ifdef _WIN32
    struct _stat64 info;
    if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return {};
#else
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return {};
#endif
    return static_cast<uint64_t>(info.st_size);
}

#ifndef _WIN32
// A named pipe: opened without waiting for a writer, then waited for with
// the stop pipe, so that a stop ends the wait. Null with *error on failure.
std::FILE* OpenNamedPipe(const std::string& path, std::string* error) {
    // Without a writer, a blocking open of a FIFO for reading would hang here, out of reach of the
    // stop pipe.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return nullptr;
    }
    if (!WaitForInput(fd)) {
        close(fd);
        *error = "interrupted";
        return nullptr;
    }
    // Only the open had to return at once; reads from here on may block again.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        *error = std::strerror(errno);
        // fdopen takes over the descriptor only when it succeeds.
        close(fd);
    }
    return file;
}
#endif

} // namespace

// Device and inode numbers also match hard links and, since stat follows them, symbolic links. A
// path that cannot be examined, such as an output not yet created, counts as different.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
#ifdef _WIN32
    return a == b;
#else
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}

std::unique_ptr<FileInput> FileInput::Open(const std::string& path, std::string* error) {
    if (path == "-") {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        return std::unique_ptr<FileInput>(new FileInput(stdin, false));
    }
    // fopen accepts a directory on some systems and fails only at the first
    // read; say what it is instead.
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == S_IFDIR) {
        *error = "is a directory";
        return nullptr;
    }
#ifndef _WIN32
    if (stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
        std::FILE* fifo = OpenNamedPipe(path, error);
        return fifo ? std::unique_ptr<FileInput>(new FileInput(fifo, true)) : nullptr;
    }
#endif
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<FileInput>(new FileInput(file, true));
}

std::unique_ptr<FileInput> FileInput::FromStream(std::FILE* file, bool ownsFile) {
    return std::unique_ptr<FileInput>(new FileInput(file, ownsFile));
}

FileInput::FileInput(std::FILE* file, bool ownsFile) : file_(file), ownsFile_(ownsFile) {
    // A size exists only for a regular file, so standard input redirected from one is seekable
    // too.
    size_ = RegularFileSize(file_);
    seekable_ = size_.has_value();
}

FileInput::~FileInput() {
    if (ownsFile_) std::fclose(file_);
}

// Keeps the first error, and falls back to EIO when errno was left at zero.
void FileInput::NoteReadError() {
    if (!failed_) {
        failed_ = true;
        error_ = std::strerror(errno ? errno : EIO);
    }
}

bool FileInput::FillFileBlock(uint64_t offset) {
    // The block starts on a 4096-byte boundary at or before offset: 10000 gives 8192.
    uint64_t start = offset - offset % 4096;
    buffer_.resize(kFileBlock);
    bufferStart_ = start;
    size_t got = 0;
    if (SeekTo(file_, start)) {
        got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        if (got < buffer_.size() && std::ferror(file_)) NoteReadError();
    } else {
        NoteReadError();
    }
    // Shrinking to what arrived keeps the cached range true; at the end of the file, offset then
    // lies outside it and the false result ends the loop in ReadAt.
    buffer_.resize(got);
    return offset < bufferStart_ + got;
}

// Only the last chunk needs measuring: three chunks from 65536 with 100 bytes in the last end at
// 65536 + 2 x 65536 + 100 = 196708.
uint64_t FileInput::PipeEnd() const {
    return chunks_.empty()
               ? chunksStart_
               : chunksStart_ + (chunks_.size() - 1) * kPipeChunk + chunks_.back().size();
}

size_t FileInput::RetainedBytes() const {
    return size_t(PipeEnd() - chunksStart_);
}

size_t FileInput::ReadPipe(uint8_t* destination, size_t n) {
#ifdef _WIN32
    if (StopRequested()) return 0;
    size_t got = std::fread(destination, 1, n, file_);
    if (got < n && std::ferror(file_)) NoteReadError();
    return got;
#else
    // Straight from the descriptor (the stream's buffer is never used for a
    // pipe), after waiting for it together with the stop pipe.
    const int fd = fileno(file_);
    for (;;) {
        if (!WaitForInput(fd)) return 0;
        ssize_t got = read(fd, destination, n);
        if (got >= 0) return size_t(got);
        // A signal, or a descriptor with nothing ready after all, is no failure: wait again.
        if (errno != EINTR && errno != EAGAIN) {
            NoteReadError();
            return 0;
        }
    }
#endif
}

void FileInput::ReadPipeUntil(uint64_t end) {
    while (!size_ && PipeEnd() < end) {
        if (chunks_.empty() || chunks_.back().size() == kPipeChunk) {
            chunks_.emplace_back();
            chunks_.back().reserve(kPipeChunk);
        }
        std::vector<uint8_t>& last = chunks_.back();
        size_t before = last.size();
        // Grown so that the read can write straight into the chunk, then cut back, as PipeEnd
        // would otherwise count bytes that never came.
        last.resize(kPipeChunk);
        size_t got = ReadPipe(last.data() + before, kPipeChunk - before);
        last.resize(before + got);
        // The end, an error or a stop request: what has come is all there is.
        if (got == 0) size_ = PipeEnd();
        DropOldPipeChunks();
    }
}

// With the default retention of 524288 bytes, the first chunk goes once nine full ones are held.
// The last chunk stays in any case, since PipeEnd measures from it.
void FileInput::DropOldPipeChunks() {
    // Whole chunks that lie entirely beyond the retention behind the end.
    while (chunks_.size() > 1 && PipeEnd() - (chunksStart_ + kPipeChunk) >= retention_) {
        chunks_.pop_front();
        chunksStart_ += kPipeChunk;
    }
}

void FileInput::Prefetch(uint64_t end) {
    if (!seekable_) ReadPipeUntil(end);
}

size_t FileInput::ReadAt(uint64_t offset, uint8_t* destination, size_t n) {
    // After a stop a file gives nothing more; a pipe gives what it holds.
    if (seekable_ && StopRequested()) return 0;
    if (size_ && offset >= *size_) return 0;
    size_t done = 0;
    if (seekable_) {
        while (done < n) {
            uint64_t at = offset + done;
            if (at < bufferStart_ || at >= bufferStart_ + buffer_.size()) {
                if (!FillFileBlock(at)) break;
            }
            size_t inBlock = static_cast<size_t>(bufferStart_ + buffer_.size() - at);
            size_t take = std::min(n - done, inBlock);
            std::memcpy(destination + done, buffer_.data() + (at - bufferStart_), take);
            done += take;
        }
        return done;
    }
    ReadPipeUntil(offset + n);
    // Tested after reading, because the read itself may release chunks. The caller sees 0, as at
    // the end of the input.
    if (offset < chunksStart_) return 0; // already released
    while (done < n && offset + done < PipeEnd()) {
        uint64_t at = offset + done - chunksStart_;
        // Positions count from the first chunk still held: 70000 is byte 4464 of chunk 1.
        const std::vector<uint8_t>& chunk = chunks_[size_t(at / kPipeChunk)];
        size_t within = size_t(at % kPipeChunk);
        size_t take = std::min(n - done, chunk.size() - within);
        std::memcpy(destination + done, chunk.data() + within, take);
        done += take;
    }
    return done;
}

} // namespace zavdecode
