// SPDX-License-Identifier: BSD-2-Clause
#include "bench/parallel_decode.h"

#include <time.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// CPU time of the calling thread: what another process on the machine takes
// does not count, unlike wall time.
double ThreadCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

bool SameOutcome(const DecodeOutcome& a, const DecodeOutcome& b) {
    return a.ok == b.ok && a.samplesPerChannel == b.samplesPerChannel && a.pcmHash == b.pcmHash;
}

} // namespace

// Threads gather at a gate before any decodes: each counts itself in ready and waits for go, which
// is set once all have arrived, so creating the threads stays out of both times. The one decoder
// is shared, so its Decode has to bear concurrent calls. streams must be at least 1, since the
// first result is read unconditionally.
ParallelTiming DecodeOnThreads(Decoder& decoder, const BenchFile& file, int streams, bool hashPcm) {
    struct StreamResult {
        DecodeOutcome outcome;
        double cpuSeconds = 0;
    };
    std::vector<StreamResult> results(static_cast<size_t>(streams));
    std::mutex mutex;
    std::condition_variable changed;
    int ready = 0;
    bool go = false;

    std::vector<std::thread> threads;
    for (int i = 0; i < streams; i++) {
        threads.emplace_back([&, i] {
            {
                std::unique_lock<std::mutex> lock(mutex);
                ready++;
                changed.notify_all();
                // The predicate is tested under the lock, so neither a spurious wakeup nor the
                // notifications of other arriving threads let a stream start early.
                changed.wait(lock, [&] { return go; });
            }
            // Read inside the thread, as this clock counts only the thread that asks.
            const double start = ThreadCpuSeconds();
            // Needs no lock: each thread writes its own element, the vector is not resized while
            // they run, and the results are read only after the joins.
            results[size_t(i)].outcome = decoder.Decode(file, hashPcm);
            results[size_t(i)].cpuSeconds = ThreadCpuSeconds() - start;
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return ready == streams; });
        go = true;
    }
    const auto start = std::chrono::steady_clock::now();
    changed.notify_all();
    for (std::thread& t : threads) t.join();
    const auto end = std::chrono::steady_clock::now();

    ParallelTiming timing;
    timing.outcome = results[0].outcome;
    timing.ok = true;
    for (const StreamResult& r : results) {
        timing.ok = timing.ok && r.outcome.ok && SameOutcome(r.outcome, results[0].outcome);
        // Adds up to the mean: two streams of 1.0 s and 1.2 s give 0.5 + 0.6 = 1.1 s.
        timing.cpuSecondsPerStream += r.cpuSeconds / streams;
    }
    timing.wallSeconds = std::chrono::duration<double>(end - start).count();
    return timing;
}
