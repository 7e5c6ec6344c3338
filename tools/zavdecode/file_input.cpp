// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/file_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace zavdecode {
namespace {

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

} // namespace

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
    size_ = RegularFileSize(file_);
    seekable_ = size_.has_value();
}

FileInput::~FileInput() {
    if (ownsFile_) std::fclose(file_);
}

void FileInput::NoteReadError() {
    if (!failed_) {
        failed_ = true;
        error_ = std::strerror(errno ? errno : EIO);
    }
}

bool FileInput::FillFileBlock(uint64_t offset) {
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
    buffer_.resize(got);
    return offset < bufferStart_ + got;
}

void FileInput::ReadPipeUntil(uint64_t end) {
    while (!size_ && bufferStart_ + buffer_.size() < end) {
        size_t before = buffer_.size();
        // Whole chunks, however far ahead the caller asks.
        size_t want =
            size_t(std::clamp<uint64_t>(end - (bufferStart_ + before), 64 * 1024, 1024 * 1024));
        buffer_.resize(before + want);
        size_t got = std::fread(buffer_.data() + before, 1, want, file_);
        buffer_.resize(before + got);
        if (got < want) {
            if (std::ferror(file_)) NoteReadError();
            size_ = bufferStart_ + buffer_.size();
        }
    }
}

void FileInput::DropOldPipeBytes() {
    // Erasing from the front moves the whole buffer, so it is done only when
    // a good amount has accumulated beyond the retention.
    const size_t slack = 4 * 1024 * 1024;
    if (buffer_.size() > kPipeRetention + slack) {
        size_t drop = buffer_.size() - kPipeRetention;
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(drop));
        bufferStart_ += drop;
    }
}

void FileInput::Prefetch(uint64_t end) {
    if (!seekable_) {
        ReadPipeUntil(end);
        DropOldPipeBytes();
    }
}

size_t FileInput::ReadAt(uint64_t offset, uint8_t* destination, size_t n) {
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
    if (offset < bufferStart_) return 0; // already released
    ReadPipeUntil(offset + n);
    uint64_t end = bufferStart_ + buffer_.size();
    if (offset < end) {
        done = static_cast<size_t>(std::min<uint64_t>(n, end - offset));
        std::memcpy(destination, buffer_.data() + (offset - bufferStart_), done);
    }
    DropOldPipeBytes();
    return done;
}

} // namespace zavdecode
