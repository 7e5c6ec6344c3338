// SPDX-License-Identifier: BSD-2-Clause
// The measurement schedule: every decoder on every file once per round, the
// order rotated from round to round and file to file, so that a burst of load
// from elsewhere on the machine hits every decoder alike and none always
// follows the same neighbour.
#pragma once

#include <vector>

#include "bench/worker.h"

// [worker][file]: the first, untimed decode of each file by each worker,
// with a hash of its PCM.
using FirstDecodes = std::vector<std::vector<WorkReply>>;
FirstDecodes DecodeOnce(const std::vector<Worker*>& workers, size_t files);

struct RoundTimes {
    std::vector<int> streams; // thread counts
    // [worker][file][thread count][round]
    std::vector<std::vector<std::vector<std::vector<double>>>> wallSeconds, cpuSecondsPerStream;
};
// Every round decodes every file with every worker at every thread count;
// `what` names the rounds in the progress line. False if a decode failed.
bool RunRounds(const char* what, const std::vector<Worker*>& workers, size_t files, int rounds,
               const std::vector<int>& streams, RoundTimes* out);
