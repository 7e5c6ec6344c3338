// SPDX-License-Identifier: BSD-2-Clause
// Each decoder runs in a worker process of its own: zav fixes its processor
// level at the first stream creation in a process (capped by ZAV_CPU, which
// the worker sets before loading the library), and no decoder warms tables
// or caches for another. The driver sends one request at a time, so the
// workers never run at the same time as each other.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "bench/decoder.h"

struct WorkReply {
    int32_t ok = 0;
    double cpuSecondsPerStream = 0;
    double wallSeconds = 0;
    int64_t samplesPerChannel = 0;
    int32_t sampleRate = 0;
    uint64_t pcmHash = 0;
    char detail[96] = {}; // the decoder's own choice, or why the worker failed
};

class Worker {
  public:
    // Starts the process (the files, already read, are shared with it) and
    // waits until its decoder is ready; started() says whether it is.
    Worker(const DecoderChoice& choice, const std::vector<BenchFile>& files);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    const DecoderChoice& choice() const { return choice_; }
    bool started() const { return start_.ok != 0; }
    // The decoder's choice (mpg123's decoder), or the reason it did not start.
    const char* detail() const { return start_.detail; }

    // Decodes file number `file` as `streams` streams on as many threads.
    WorkReply Run(int file, int streams, bool hashPcm);

  private:
    DecoderChoice choice_;
    WorkReply start_;
    pid_t pid_ = -1;
    int requests_ = -1, replies_ = -1;
};
