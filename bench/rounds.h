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

// [worker][file][round]: CPU seconds of the decoding thread, one stream.
using DecodeTimes = std::vector<std::vector<std::vector<double>>>;
// False if a decode failed.
bool RunDecodeRounds(const std::vector<Worker*>& workers, size_t files, int rounds,
                     DecodeTimes* out);

struct ScalingTimes {
    std::vector<int> streams; // thread counts, the first being 1
    // [worker][file][thread count][round]
    std::vector<std::vector<std::vector<std::vector<double>>>> wallSeconds, cpuSecondsPerStream;
};
bool RunScalingRounds(const std::vector<Worker*>& workers, size_t files, int rounds,
                      const std::vector<int>& streams, ScalingTimes* out);
