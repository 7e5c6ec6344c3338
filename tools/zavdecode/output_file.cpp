// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/output_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace zavdecode {
namespace {

std::atomic<unsigned> temporaryCounter{0};

const char kTemporaryMark[] = ".zavdecode-";
const char kTemporaryEnd[] = ".part";

long ProcessId() {
#ifdef _WIN32
    return long(GetCurrentProcessId());
#else
    return long(getpid());
#endif
}

std::string Folder(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest file name the folder takes, in bytes.
size_t NameLimit(const std::string& folder) {
#ifdef _WIN32
    (void)folder;
    return 255;
#else
    long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? size_t(limit) : 255;
#endif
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

#ifndef _WIN32
// Takes the result of a call whose failure changes nothing that follows.
void BestEffort(int) {}
#endif

// A new file that no one else has, with the permissions of `like` if it is
// given; null with errno set on failure.
std::FILE* CreateExclusive(const std::string& path, const struct stat* like) {
#ifdef _WIN32
    (void)like;
    int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    return fd < 0 ? nullptr : _fdopen(fd, "wb");
#else
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    if (like) {
        // As far as the user may: the owner and group (or the group alone),
        // then the mode, which a change of owner may have cut. What cannot
        // be taken over stays as the file was made.
        const bool otherOwner = like->st_uid != geteuid() || like->st_gid != getegid();
        if (otherOwner && fchown(fd, like->st_uid, like->st_gid) != 0)
            BestEffort(fchown(fd, uid_t(-1), like->st_gid));
        BestEffort(fchmod(fd, like->st_mode & 07777));
    }
    return fdopen(fd, "wb");
#endif
}

bool ReplaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// Renames unless `to` exists; false with errno EEXIST if it does.
bool RenameNew(const std::string& from, const std::string& to) {
#ifdef _WIN32
    if (MoveFileExA(from.c_str(), to.c_str(), 0)) return true;
    DWORD code = GetLastError();
    errno = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS ? EEXIST : EACCES;
    return false;
#else
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    // A file system without hard links: look, then rename.
    struct stat info;
    if (lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

bool ProcessExists(long pid) {
#ifdef _WIN32
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
#else
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

// 32-bit FNV-1a, to tell shortened names apart.
uint32_t NameHash(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

// What comes before the process number in the temporary names of an output.
std::string TemporaryStem(const std::string& base, size_t nameLimit) {
    // Room for the process number and the attempt (up to ten digits each).
    const size_t fixed = 1 + (sizeof kTemporaryMark - 1) + 10 + 1 + 10 + (sizeof kTemporaryEnd - 1);
    if (base.size() + fixed <= nameLimit) return "." + base + kTemporaryMark;
    char hash[16];
    std::snprintf(hash, sizeof hash, "~%08x", unsigned(NameHash(base)));
    size_t keep = nameLimit > fixed + 9 ? nameLimit - fixed - 9 : 0;
    keep = std::min(keep, base.size());
    // Not inside a UTF-8 sequence.
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
    return "." + base.substr(0, keep) + hash + kTemporaryMark;
}

// The names in a folder ("": the current one).
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
#ifdef _WIN32
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(entry.cFileName);
    while (FindNextFileA(find, &entry));
    FindClose(find);
#else
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (struct dirent* entry = readdir(dir)) names.push_back(entry->d_name);
    closedir(dir);
#endif
    return names;
}

// The process number of a temporary name made from stem, or -1.
long TemporaryOwner(const std::string& name, const std::string& stem) {
    if (name.compare(0, stem.size(), stem) != 0) return -1;
    const char* p = name.c_str() + stem.size();
    char* end = nullptr;
    long pid = std::strtol(p, &end, 10);
    if (end == p || *end != '-' || pid <= 0) return -1;
    const char* attempt = end + 1;
    std::strtoul(attempt, &end, 10);
    if (end == attempt || std::strcmp(end, kTemporaryEnd) != 0) return -1;
    return pid;
}

// Removes the temporary files of stem left by processes that have ended.
void RemoveStaleTemporaries(const std::string& folder, const std::string& stem) {
    for (const std::string& name : FolderEntries(folder)) {
        long pid = TemporaryOwner(name, stem);
        if (pid > 0 && pid != ProcessId() && !ProcessExists(pid))
            std::remove((folder + name).c_str());
    }
}

} // namespace

std::string TemporaryName(const std::string& base, long pid, unsigned n, size_t nameLimit) {
    return TemporaryStem(base, nameLimit) + std::to_string(pid) + "-" + std::to_string(n) +
           kTemporaryEnd;
}

std::string PartialName(const std::string& path, int attempt) {
    const std::string folder = Folder(path), base = BaseName(path);
    size_t dot = base.find_last_of('.');
    // A leading dot makes a hidden name, not an extension.
    if (dot == std::string::npos || dot == 0) dot = base.size();
    std::string mark = attempt > 1 ? ".partial-" + std::to_string(attempt) : ".partial";
    return folder + base.substr(0, dot) + mark + base.substr(dot);
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() {
    if (!temporary_.empty()) std::remove(temporary_.c_str());
}

bool OutputFile::Check(std::string* error) const {
    if (IsStandardOutput()) return true;
    struct stat info;
    if (stat(path_.c_str(), &info) != 0) return true;
    if ((info.st_mode & S_IFMT) == S_IFDIR) {
        *error = std::strerror(EISDIR);
        return false;
    }
#ifdef _WIN32
    if (_access(path_.c_str(), 2) != 0) {
#else
    if (access(path_.c_str(), W_OK) != 0) {
#endif
        *error = std::strerror(errno);
        return false;
    }
    return true;
}

std::unique_ptr<PcmWriter> OutputFile::Open(bool wav, std::string* error) {
    if (IsStandardOutput()) return PcmWriter::Open(path_, wav, error);
    struct stat info;
    existed_ = stat(path_.c_str(), &info) == 0;
    if (existed_ && (info.st_mode & S_IFMT) == S_IFDIR) {
        *error = std::strerror(EISDIR);
        return nullptr;
    }
    if (existed_ && (info.st_mode & S_IFMT) != S_IFREG) return PcmWriter::Open(path_, wav, error);
    target_ = Resolved(path_);
    const std::string folder = Folder(target_), base = BaseName(target_);
    const size_t limit = NameLimit(folder);
    RemoveStaleTemporaries(folder, TemporaryStem(base, limit));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + TemporaryName(base, ProcessId(), temporaryCounter++, limit);
        errno = 0;
        if (std::FILE* file = CreateExclusive(name, existed_ ? &info : nullptr)) {
            temporary_ = name;
            return PcmWriter::FromStream(file, wav, true);
        }
        if (errno != EEXIST) break;
    }
    *error = std::strerror(errno ? errno : EIO);
    return nullptr;
}

bool OutputFile::Commit(bool complete, std::string* keptAs, std::string* error) {
    keptAs->clear();
    if (temporary_.empty()) return true;
    errno = 0;
    if (complete || !existed_) {
        if (!ReplaceFile(temporary_, target_)) {
            *error = std::strerror(errno ? errno : EACCES);
            return false;
        }
        temporary_.clear();
        return true;
    }
    for (int attempt = 1; attempt <= 100; ++attempt) {
        std::string name = PartialName(path_, attempt);
        if (RenameNew(temporary_, name)) {
            *keptAs = name;
            temporary_.clear();
            return true;
        }
        if (errno != EEXIST) break;
    }
    *error = std::strerror(errno ? errno : EEXIST);
    return false;
}

} // namespace zavdecode
