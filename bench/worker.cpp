// SPDX-License-Identifier: BSD-2-Clause
#include "bench/worker.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "bench/parallel_decode.h"

namespace {

// Runs a decoder in a forked child that the driver talks to over two pipes, with fixed-size
// WorkRequest structs going in and WorkReply structs coming back. The constructor forks and blocks
// until the child's first reply, which says whether Serve got a decoder. After a good start, Run
// writes one request and reads one reply, so the two sides stay in step. The destructor asks the
// child to end, closes the pipes and reaps it.
struct WorkRequest {
    int32_t file; // negative: end the worker
    int32_t streams;
    int32_t hashPcm;
};

bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // A pipe may take only part of the data, so p and size move on by what was written until
        // nothing is left.
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the other side has closed the pipe. A struct cut short there is a failure
        // too, and the caller must not use what was filled in.
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

void SetDetail(WorkReply* reply, const std::string& text) {
    std::snprintf(reply->detail, sizeof reply->detail, "%s", text.c_str());
}

// The worker's side: make the decoder, say whether it is ready, then serve
// requests until told to end.
void Serve(const DecoderChoice& choice, const std::vector<BenchFile>& files, int in, int out) {
    if (choice.kind == DecoderChoice::kZav) {
        // The child inherits the driver's environment, so an empty choice has to remove a ZAV_CPU
        // set there or it would still cap the level.
        if (choice.cpu.empty())
            unsetenv("ZAV_CPU");
        else
            setenv("ZAV_CPU", choice.cpu.c_str(), 1);
    }
    std::string error;
    std::unique_ptr<Decoder> decoder = MakeDecoder(choice, &error);
    WorkReply start;
    start.ok = decoder != nullptr;
    SetDetail(&start, decoder ? decoder->Detail() : error);
    // The reply goes out even without a decoder, so the driver gets the reason and not just a
    // closed pipe.
    if (!WriteAll(out, &start, sizeof start) || !decoder) return;

    bool created = false;
    WorkRequest request;
    // A closed pipe or a file number out of range also ends the loop: with 3 files, 0 to 2 are
    // served and 3 ends the worker.
    while (ReadAll(in, &request, sizeof request) && request.file >= 0 &&
           size_t(request.file) < files.size()) {
        const BenchFile& file = files[size_t(request.file)];
        // The first stream creation in a process must complete before other
        // threads create streams.
        if (!created && request.streams > 1) DecodeOnThreads(*decoder, file, 1, false);
        created = true;
        const ParallelTiming timing =
            DecodeOnThreads(*decoder, file, request.streams, request.hashPcm);
        WorkReply reply;
        reply.ok = timing.ok;
        reply.cpuSecondsPerStream = timing.cpuSecondsPerStream;
        reply.wallSeconds = timing.wallSeconds;
        reply.samplesPerChannel = timing.outcome.samplesPerChannel;
        reply.sampleRate = timing.outcome.sampleRate;
        reply.pcmHash = timing.outcome.pcmHash;
        if (!WriteAll(out, &reply, sizeof reply)) return;
    }
}

} // namespace

Worker::Worker(const DecoderChoice& choice, const std::vector<BenchFile>& files) : choice_(choice) {
    int requests[2], replies[2];
    if (pipe2(requests, O_CLOEXEC) != 0) {
        SetDetail(&start_, "no pipe");
        return;
    }
    if (pipe2(replies, O_CLOEXEC) != 0) {
        close(requests[0]);
        close(requests[1]);
        SetDetail(&start_, "no pipe");
        return;
    }
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t driver = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // A worker holds the pipe ends of the workers started before it, so
        // none would see the end of its requests if the driver died: end
        // with the driver instead.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the driver died before prctl took effect, no signal will come; a changed parent id
        // shows that case.
        if (getppid() != driver) _exit(1);
        close(requests[1]);
        close(replies[0]);
        Serve(choice, files, requests[0], replies[1]);
        // _exit skips the exit handlers and static destructors that the child copied from the
        // driver.
        _exit(0);
    }
    close(requests[0]);
    // With the driver's copy of the write end closed, ReadAll sees the end of the pipe if the
    // child dies, and does not block forever.
    close(replies[1]);
    requests_ = requests[1];
    replies_ = replies[0];
    if (pid_ < 0 || !ReadAll(replies_, &start_, sizeof start_)) {
        start_ = WorkReply();
        SetDetail(&start_, pid_ < 0 ? "fork failed" : "the worker ended at its start");
    }
}

Worker::~Worker() {
    if (requests_ >= 0) {
        // Closing the pipe may not be enough to end the child, because workers forked later hold
        // copies of this write end. The explicit request must come before waitpid, which would
        // otherwise wait on a child still reading.
        const WorkRequest end = {-1, 0, 0};
        WriteAll(requests_, &end, sizeof end);
        close(requests_);
    }
    if (replies_ >= 0) close(replies_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

WorkReply Worker::Run(int file, int streams, bool hashPcm) {
    WorkReply reply;
    const WorkRequest request = {file, streams, hashPcm ? 1 : 0};
    if (!started() || !WriteAll(requests_, &request, sizeof request) ||
        !ReadAll(replies_, &reply, sizeof reply)) {
        // A failed read may have filled part of the reply, so it is reset before the reason is
        // written.
        reply = WorkReply();
        SetDetail(&reply, "the worker ended");
    }
    return reply;
}
