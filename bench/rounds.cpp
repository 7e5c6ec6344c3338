// SPDX-License-Identifier: BSD-2-Clause
#include "bench/rounds.h"

#include <unistd.h>

#include <cstdio>

namespace {

// The i-th of n items in the order that starts at `shift`.
size_t Rotated(size_t i, size_t shift, size_t n) {
    // With n = 3 and shift 4 the order is 1, 2, 0. Each item comes up exactly once, whatever the
    // shift.
    return (i + shift) % n;
}

bool Report(const Worker& worker, const WorkReply& reply) {
    if (!reply.ok)
        std::fprintf(stderr, "%s: decode failed%s%s\n", worker.choice().label.c_str(),
                     reply.detail[0] ? ": " : "", reply.detail);
    return reply.ok;
}

// A progress line on a terminal: a full run takes minutes.
void Progress(const char* what, int round, int rounds) {
    // The line is redrawn with a carriage return, which would only clutter a log file or a pipe.
    if (!isatty(STDERR_FILENO)) return;
    std::fprintf(stderr, "\r%s: round %d of %d", what, round + 1, rounds);
    if (round + 1 == rounds) std::fprintf(stderr, "\n");
}

} // namespace

// A failed decode is reported but stops nothing; its reply stays in the result, where
// CheckFirstDecodes finds it.
FirstDecodes DecodeOnce(const std::vector<Worker*>& workers, size_t files) {
    FirstDecodes first(workers.size(), std::vector<WorkReply>(files));
    for (size_t w = 0; w < workers.size(); w++)
        for (size_t f = 0; f < files; f++) {
            first[w][f] = workers[w]->Run(int(f), 1, true);
            Report(*workers[w], first[w][f]);
        }
    return first;
}

bool RunRounds(const char* what, const std::vector<Worker*>& workers, size_t files, int rounds,
               const std::vector<int>& streams, RoundTimes* out) {
    const size_t n = workers.size(), counts = streams.size();
    out->streams = streams;
    const auto empty = std::vector<std::vector<std::vector<double>>>(
        files, std::vector<std::vector<double>>(counts));
    // assign drops the times of an earlier run, and every list of rounds starts empty.
    out->wallSeconds.assign(n, empty);
    out->cpuSecondsPerStream.assign(n, empty);
    bool ok = true;
    for (int round = 0; round < rounds; round++) {
        Progress(what, round, rounds);
        for (size_t f = 0; f < files; f++)
            for (size_t i = 0; i < n; i++) {
                // The shift grows by one from file to file and carries on into the next round.
                // With 2 files and 3 workers, round 0 starts with workers 0 and 1, round 1 with 2
                // and 0.
                const size_t w = Rotated(i, size_t(round) * files + f, n);
                for (size_t j = 0; j < counts; j++) {
                    const size_t c = Rotated(j, size_t(round), counts);
                    // The last argument keeps hashing off in the timed runs, unlike in DecodeOnce.
                    const WorkReply reply = workers[w]->Run(int(f), streams[c], false);
                    // Report stands left of && so that it still prints after an earlier failure.
                    ok = Report(*workers[w], reply) && ok;
                    // A failed run leaves no time behind, so the lists of different cells can
                    // differ in length, and may be empty.
                    if (!reply.ok) continue;
                    out->wallSeconds[w][f][c].push_back(reply.wallSeconds);
                    out->cpuSecondsPerStream[w][f][c].push_back(reply.cpuSecondsPerStream);
                }
            }
    }
    return ok;
}
