// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/output_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zavdecode {
namespace {

// Shared by all OutputFile objects in the process. Being atomic, it gives a different number to
// each temporary name even when files are opened from several threads.
std::atomic<unsigned> temporaryCounter{0};

int ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return int(getpid());
#endif
}

// Keeps the trailing separator, so Folder(path) + BaseName(path) is the path again. A bare name
// gives an empty folder.
std::string Folder(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names, through symbolic links (a link is not replaced by
// a file of its own).
std::string Resolved(const std::string& path) {
#ifndef _WIN32
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char buffer[PATH_MAX];
        if (realpath(path.c_str(), buffer)) return buffer;
    }
#endif
    return path;
}

// A new file that no one else has: false with errno set on failure.
std::FILE* CreateExclusive(const std::string& path) {
#ifdef _WIN32
    int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    return fd < 0 ? nullptr : _fdopen(fd, "wb");
#else
    // O_EXCL makes the call fail with EEXIST when the name is taken, which is what the retry loop
    // in OutputFile::Open tests for. The mode 0666 is still reduced by the umask.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    return fd < 0 ? nullptr : fdopen(fd, "wb");
#endif
}

bool ReplaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
    // The flag is needed because a plain move on Windows fails when the target exists.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

} // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() {
    if (!temporary_.empty()) std::remove(temporary_.c_str());
}

std::unique_ptr<PcmWriter> OutputFile::Open(bool wav, std::string* error) {
    // stat follows symbolic links, so the checks below judge the file a link leads to. Only a
    // regular or a new file gets past them to a temporary name.
    if (IsStandardOutput()) return PcmWriter::Open(path_, wav, error);
    struct stat info;
    bool exists = stat(path_.c_str(), &info) == 0;
    if (exists && (info.st_mode & S_IFMT) == S_IFDIR) {
        *error = std::strerror(EISDIR);
        return nullptr;
    }
    if (exists && (info.st_mode & S_IFMT) != S_IFREG) return PcmWriter::Open(path_, wav, error);
    target_ = Resolved(path_);
    // For out/song.wav in process 4242 the first name is out/.song.wav.zavdecode-4242-0.part.
    // Staying in the target's folder keeps the rename in Commit within one file system.
    const std::string stem = Folder(target_) + "." + BaseName(target_) + ".zavdecode-" +
                             std::to_string(ProcessId()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem + std::to_string(temporaryCounter++) + ".part";
        errno = 0;
        if (std::FILE* file = CreateExclusive(name)) {
            temporary_ = name;
            return PcmWriter::FromStream(file, wav, true);
        }
        // Only a name already taken is worth another try, with the next counter value. Any other
        // error, such as a missing folder, would come back for each name.
        if (errno != EEXIST) break;
    }
    *error = std::strerror(errno ? errno : EIO);
    return nullptr;
}

bool OutputFile::Commit(std::string* error) {
    // Output written directly has no temporary file, so there is nothing to move.
    if (temporary_.empty()) return true;
    // MoveFileExA does not report through errno, so a failure there leaves the 0 set here and is
    // shown as EACCES.
    errno = 0;
    if (!ReplaceFile(temporary_, target_)) {
        *error = std::strerror(errno ? errno : EACCES);
        return false;
    }
    // With the name cleared, the destructor has nothing to remove. After a failed rename it stays
    // set, and the destructor deletes the temporary file.
    temporary_.clear();
    return true;
}

} // namespace zavdecode
