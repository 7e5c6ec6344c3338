// SPDX-License-Identifier: BSD-2-Clause
// The parts of a stream, from its frame index walked to the end: the frames
// before the first information frame, each information frame with the
// frames up to the next, and a new part wherever the format changes (files
// of other rates joined). What zavdecode --info lists, and what the gapless
// output's length comes to, part by part, each at its own rate.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/host/container.h"
#include "tools/host/frame_index.h"
#include "tools/host/xing_header.h"

namespace zavhost {

// A part of the stream: the frames before the first information frame, or
// an information frame and the frames up to the next one (joined files), or
// the frames from a change of format on.
struct PartDescription {
    uint64_t firstFrameOffset = 0; // in the file: the information frame, if any
    uint64_t frames = 0;           // audio frames
    uint64_t samples = 0;          // as decoded, at the part's own rate
    int sampleRate = 0, channels = 0, samplesPerFrame = 0; // of its first frame
    std::optional<InfoFrame> infoFrame;
    bool gapless = false;    // encoder delay trimmed
    bool countAgrees = true; // the information frame's count is the stream's
};

// extraLastFrame: the last frame, which the stream cuts short, still gives
// a block (it counts as one more frame of the last part).
std::vector<PartDescription> DescribeParts(FrameIndex& index, Container& container, bool gapless,
                                           bool extraLastFrame = false);

// The samples of every part, each at its own rate.
uint64_t PartSamplesInAll(const std::vector<PartDescription>& parts);

} // namespace zavhost
