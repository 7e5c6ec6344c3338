// SPDX-License-Identifier: BSD-2-Clause
// The parts of a stream, from its frame index walked to the end: the frames
// before the first information frame, each information frame with the
// frames up to the next, and a new part wherever the format changes (files
// of other rates joined). What --info lists, and what the decode's length
// comes to: the samples of every part, parts at another rate than the first
// converted to the first's.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/host/frame_index.h"
#include "tools/host/container.h"
#include "tools/zavdecode/stream_description.h"

namespace zavdecode {

// extraLastFrame: the last frame, which the stream cuts short, still gives
// a block (it counts as one more frame of the last part).
std::vector<PartDescription> DescribeParts(FrameIndex& index, Container& container, bool gapless,
                                           bool extraLastFrame = false);

// The output's length, in samples at the first part's rate: every run of
// parts at one rate taken to it as the resampler takes it.
uint64_t OutputSamples(const std::vector<PartDescription>& parts);

} // namespace zavdecode
